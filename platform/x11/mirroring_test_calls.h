#pragma once

#include "platform/x11/xtest_calls.h"

namespace vornik {

// Passes every call on and tells the guardian behind `fd` what was pressed and released, so
// that it can let go of them should this process die.
class MirroringTestCalls final : public XTestCalls {
  public:
    MirroringTestCalls(XTestCalls& calls, int fd) : calls_(calls), fd_(fd) {}

    bool fakeMotion(int x, int y) override { return calls_.fakeMotion(x, y); }
    bool fakeButton(unsigned int button, bool press) override;
    bool fakeKey(unsigned int keycode, bool press) override;
    void flush() override { calls_.flush(); }

  private:
    XTestCalls& calls_;
    int fd_;
};

}  // namespace vornik
