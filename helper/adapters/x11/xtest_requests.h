#pragma once

namespace vornik {

// The XTest requests the event sink needs. Each fake call reports false when the request
// could not be sent; X errors arrive later, through the connection's error handler.
class XTestRequests {
  public:
    virtual ~XTestRequests() = default;
    // Absolute position on the root window of the default screen.
    virtual bool fakeMotion(int x, int y) = 0;
    virtual bool fakeButton(unsigned int button, bool press) = 0;
    virtual bool fakeKey(unsigned int keycode, bool press) = 0;
    virtual void flush() = 0;
};

}  // namespace vornik
