#pragma once

#include "adapters/x11/xtest_requests.h"

namespace vornik {

// Passes every request on and tells the guardian behind `fd` what was pressed and released, so
// that it can let go of them should this process die.
class GuardianReportingXTestRequests final : public XTestRequests {
  public:
    GuardianReportingXTestRequests(XTestRequests& xtest, int fd) : xtest_(xtest), fd_(fd) {}

    bool fakeMotion(int x, int y) override { return xtest_.fakeMotion(x, y); }
    bool fakeButton(unsigned int button, bool press) override;
    bool fakeKey(unsigned int keycode, bool press) override;
    void flush() override { xtest_.flush(); }
    std::vector<unsigned int> keycodesWithoutKeysyms() override {
        return xtest_.keycodesWithoutKeysyms();
    }
    void mapKeycode(unsigned int keycode, std::uint32_t keysym) override {
        xtest_.mapKeycode(keycode, keysym);
    }

  private:
    XTestRequests& xtest_;
    int fd_;
};

}  // namespace vornik
