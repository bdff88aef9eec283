#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vornik::service {

// The most a request may send before the service answers it.
struct RequestCaps {
    qsizetype headBytes = 0;
    qint64 bodyBytes = 0;
};

// What the bytes of a connection read so far amount to.
enum class RequestScan {
    Waiting,         // a request is under way, or none has begun
    Completed,       // at least one whole request arrived; another may be under way
    Upgraded,        // a WebSocket upgrade's head arrived: the rest is frames, not requests
    HeadTooLarge,    // answer 431 and close
    BodyTooLarge,    // answer 413 and close
    LengthRequired,  // a body without Content-Length: answer 411 and close
};

// Follows the HTTP/1.1 requests of one connection as their bytes arrive, without parsing more
// of them than it takes to know where each ends: the head's end, then the body's length from
// Content-Length. Heads end at an empty line, with or without CR, as the HTTP server reads
// them. Once it has answered anything but Waiting or Completed, it reads nothing more.
class RequestScanner {
  public:
    explicit RequestScanner(const RequestCaps& caps) : caps_(caps) {}

    RequestScan read(QByteArrayView bytes);
    // Whether part of a request has arrived that is not yet whole.
    bool midRequest() const { return state_ != State::BeforeRequest; }

  private:
    enum class State { BeforeRequest, Head, Body, Done };

    // The verdict on the head just ended; starts its body when it has one.
    RequestScan headEnded();

    RequestCaps caps_;
    State state_ = State::BeforeRequest;
    QByteArray head_;
    bool lineEmpty_ = false;
    qint64 bodyLeft_ = 0;
    RequestScan final_ = RequestScan::Waiting;
};

}  // namespace vornik::service
