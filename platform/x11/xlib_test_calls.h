/*
 * Carries out XTestCalls with Xlib on a borrowed X11Connection. Only a reference is kept, so the
 * connection must outlive this object.
 */
#pragma once

#include "platform/x11/x11_connection.h"
#include "platform/x11/xtest_calls.h"

namespace vornik {

class XlibTestCalls final : public XTestCalls {
  public:
    explicit XlibTestCalls(X11Connection& connection) : connection_(connection) {}

    bool fakeMotion(int x, int y) override;
    bool fakeButton(unsigned int button, bool press) override;
    bool fakeKey(unsigned int keycode, bool press) override;
    void flush() override;

  private:
    X11Connection& connection_;
};

}  // namespace vornik
