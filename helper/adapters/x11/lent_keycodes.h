#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "adapters/x11/xtest_requests.h"

namespace vornik {

// The X11 keysym of a printable character: Latin-1 characters are their own keysyms, every
// other character its Unicode keysym, 0x01000000 plus its code point.
std::uint32_t keysymOf(char32_t character);

// Lends the keyboard's spare keycodes (those without any keysym) to the keysyms of typed
// characters, so that any character can be typed whatever the layout. A keycode keeps its
// keysym until it is needed for another or given back: an X client reads a changed mapping
// only when it handles the key event, so a mapping put back at once would often be read back
// instead. The least recently used keycode is lent again first.
class LentKeycodes {
  public:
    explicit LentKeycodes(XTestRequests& xtest) : xtest_(xtest) {}
    LentKeycodes(const LentKeycodes&) = delete;
    LentKeycodes& operator=(const LentKeycodes&) = delete;
    ~LentKeycodes() { giveBack(); }

    // How many keysyms can be lent at once: the spare keycodes.
    std::size_t capacity() { return spare().size(); }
    // The keycode that types `keysym`; absent when the keyboard has no spare keycode.
    std::optional<unsigned int> lend(std::uint32_t keysym);
    // Maps every lent keycode to no keysym again, as it was.
    void giveBack();

  private:
    struct Loan {
        unsigned int keycode = 0;
        std::uint32_t keysym = 0;  // 0 while not lent
        std::uint64_t used = 0;    // when last typed, counted in lendings
    };

    std::vector<Loan>& spare();

    XTestRequests& xtest_;
    std::optional<std::vector<Loan>> spare_;  // read on first use after a giving back
    std::uint64_t lendings_ = 0;
};

}  // namespace vornik
