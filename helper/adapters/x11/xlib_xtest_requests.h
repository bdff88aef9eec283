/*
 * Declares the Xlib form of the request interface. It keeps no state but a reference to the
 * connection, from which each call takes the display, so the connection must outlive it.
 */
#pragma once

#include "adapters/x11/x11_connection.h"
#include "adapters/x11/xtest_requests.h"

namespace vornik {

class XlibXTestRequests final : public XTestRequests {
  public:
    explicit XlibXTestRequests(X11Connection& connection) : connection_(connection) {}

    bool fakeMotion(int x, int y) override;
    bool fakeButton(unsigned int button, bool press) override;
    bool fakeKey(unsigned int keycode, bool press) override;
    void flush() override;
    std::vector<unsigned int> keycodesWithoutKeysyms() override;
    void mapKeycode(unsigned int keycode, std::uint32_t keysym) override;

  private:
    X11Connection& connection_;
};

}  // namespace vornik
