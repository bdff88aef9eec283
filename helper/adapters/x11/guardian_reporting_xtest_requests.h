#pragma once

#include "adapters/x11/xtest_requests.h"

namespace vornik {

// Passes every request on and tells the guardian behind `fd` what was pressed and released, and
// which keycodes were lent to a keysym, so that it can let go of them and give the keycodes
// back should this process die.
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
    void mapKeycodes(std::span<const KeycodeKeysym> mappings) override;

  private:
    XTestRequests& xtest_;
    int fd_;
};

}  // namespace vornik
