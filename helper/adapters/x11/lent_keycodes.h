#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "adapters/x11/xtest_requests.h"

namespace vornik {

// Lends the keyboard's spare keycodes (those without any keysym) to the keysyms of typed
// characters, so that any character can be typed whatever the layout. A keycode keeps its
// keysym until it is needed for another or given back: an X client reads a changed mapping
// only when it handles the key event, so a mapping put back at once would often be read back
// instead. The least recently used keycode is lent again first. Keycodes in `kept` are never
// lent: the technician may press them by position.
class LentKeycodes {
  public:
    LentKeycodes(XTestRequests& xtest, std::vector<unsigned int> kept)
        : xtest_(xtest), kept_(std::move(kept)) {}
    LentKeycodes(const LentKeycodes&) = delete;
    LentKeycodes& operator=(const LentKeycodes&) = delete;
    ~LentKeycodes() { giveBack(); }

    // How many keysyms can be lent at once: the spare keycodes.
    std::size_t capacity() { return spare().size(); }
    // The keycode that will type `keysym` once the loans are sent; absent when the keyboard
    // has no spare keycode.
    std::optional<unsigned int> lend(std::uint32_t keysym);
    // Whether keycodes were lent anew since the last send.
    bool pending() const { return !unsent_.empty(); }
    // Changes the mapping of every keycode lent anew, in one request.
    void send();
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
    std::vector<unsigned int> kept_;
    std::optional<std::vector<Loan>> spare_;  // read on first use after a giving back
    std::vector<KeycodeKeysym> unsent_;
    std::uint64_t lendings_ = 0;
};

}  // namespace vornik
