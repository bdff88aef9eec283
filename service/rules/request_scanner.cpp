/*
 * Finds where each HTTP request on a connection ends, and stops for good at one that is too large,
 * has a transfer encoding or upgrades to WebSocket. read() walks the bytes through the states
 * BeforeRequest, Head and Body, and what it keeps between calls lets a request be split at any
 * byte. At a head's empty line headEnded() asks framing() for the length and picks the next state.
 * A final verdict is kept in final_ and answers each later call.
 */
#include "rules/request_scanner.h"

#include <algorithm>
#include <optional>

#include <QList>

namespace vornik::service {

namespace {

struct Framing {
    std::optional<qint64> length;  // nothing when absent or not a number
    bool chunked = false;
    bool upgrade = false;
};

bool hasToken(QByteArrayView value, QByteArrayView token) {
    for (const QByteArray& part : value.toByteArray().split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Only the headers that say where the request ends, or that it ends the HTTP part.
Framing framing(const QByteArray& head) {
    Framing found;
    bool connectionUpgrade = false;
    bool websocket = false;
    for (QByteArray line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Lines with no name before a colon are skipped, the request line "GET / HTTP/1.1" among
        // them.
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            // Of several, the largest is what a reader could be made to wait for.
            if (ok && length >= 0) found.length = std::max(found.length.value_or(0), length);
        } else if (name == "transfer-encoding") {
            found.chunked = true;
        } else if (name == "connection") {
            connectionUpgrade = connectionUpgrade || hasToken(value, "upgrade");
        } else if (name == "upgrade") {
            websocket = websocket || hasToken(value, "websocket");
        }
    }
    found.upgrade = connectionUpgrade && websocket;
    return found;
}

}  // namespace

RequestScan RequestScanner::read(QByteArrayView bytes) {
    if (state_ == State::Done) return final_;
    bool completed = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (state_ == State::Body) {
            // Takes no more than the body still lacks: with 5 bytes left and 8 unread, 5 are taken
            // and the other 3 are read as the next request.
            const qint64 taken = std::min<qint64>(bodyLeft_, bytes.size() - at);
            bodyLeft_ -= taken;
            at += static_cast<qsizetype>(taken);
            if (bodyLeft_ == 0) {
                state_ = State::BeforeRequest;
                completed = true;
            }
            continue;
        }
        const char c = bytes[at++];
        // Empty lines before a request line are skipped, as the HTTP server skips them.
        if (state_ == State::BeforeRequest) {
            if (c == '\r' || c == '\n') continue;
            state_ = State::Head;
            head_.clear();
            lineEmpty_ = false;
        }
        head_.append(c);
        // Checked at each byte, so head_ cannot keep growing when no empty line ever comes.
        if (head_.size() > caps_.headBytes) {
            state_ = State::Done;
            return final_ = RequestScan::HeadTooLarge;
        }
        if (c == '\n') {
            // The second line end in a row closes the head. A CR between them leaves lineEmpty_ as
            // it is, so "\n\n" and "\r\n\r\n" both do.
            if (lineEmpty_) {
                const RequestScan verdict = headEnded();
                if (verdict != RequestScan::Completed) return verdict;
                // headEnded() also says Completed for a head whose body is still to come; only the
                // return to BeforeRequest means a whole request.
                completed = completed || state_ == State::BeforeRequest;
                continue;
            }
            lineEmpty_ = true;
        } else if (c != '\r') {
            lineEmpty_ = false;
        }
    }
    return completed ? RequestScan::Completed : RequestScan::Waiting;
}

RequestScan RequestScanner::headEnded() {
    const Framing found = framing(head_);
    head_.clear();
    if (found.upgrade) {
        state_ = State::Done;
        return final_ = RequestScan::Upgraded;
    }
    if (found.chunked) {
        state_ = State::Done;
        return final_ = RequestScan::LengthRequired;
    }
    const qint64 length = found.length.value_or(0);
    if (length > caps_.bodyBytes) {
        state_ = State::Done;
        return final_ = RequestScan::BodyTooLarge;
    }
    bodyLeft_ = length;
    state_ = length > 0 ? State::Body : State::BeforeRequest;
    return RequestScan::Completed;
}

}  // namespace vornik::service
