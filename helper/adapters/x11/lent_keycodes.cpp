/*
 * Assigns spare keycodes to keysyms and takes them back. The list in spare_ is read from the
 * keyboard on first use, lend updates it, and giveBack clears the mappings and drops it, so the
 * next use reads the keyboard again.
 */
#include "adapters/x11/lent_keycodes.h"

#include <algorithm>

namespace vornik {

std::uint32_t keysymOf(char32_t character) {
    const bool latin1 = (character >= 0x20 && character <= 0x7E) ||
                        (character >= 0xA0 && character <= 0xFF);
    // Printable Latin-1 characters are their own keysyms, so U+00E9 stays 0xE9; others get the
    // Unicode offset, so U+20AC becomes 0x010020AC.
    return latin1 ? static_cast<std::uint32_t>(character)
                  : 0x01000000u + static_cast<std::uint32_t>(character);
}

std::vector<LentKeycodes::Loan>& LentKeycodes::spare() {
    if (!spare_) {
        spare_.emplace();
        for (unsigned int keycode : xtest_.keycodesWithoutKeysyms()) {
            spare_->push_back(Loan{keycode});
        }
    }
    return *spare_;
}

std::optional<unsigned int> LentKeycodes::lend(std::uint32_t keysym) {
    if (spare().empty()) return std::nullopt;
    ++lendings_;
    const auto same = std::ranges::find(*spare_, keysym, &Loan::keysym);
    if (same != spare_->end()) {
        same->used = lendings_;
        return same->keycode;
    }
    // Keycodes never lent have used at 0 and so go first; after that the smallest count marks the
    // one idle longest.
    Loan& oldest = *std::ranges::min_element(*spare_, {}, &Loan::used);
    xtest_.mapKeycode(oldest.keycode, keysym);
    oldest.keysym = keysym;
    oldest.used = lendings_;
    return oldest.keycode;
}

void LentKeycodes::giveBack() {
    // With no list read there are no loans, so the destructor sends no request.
    if (!spare_) return;
    bool changed = false;
    for (const Loan& loan : *spare_) {
        if (loan.keysym == 0) continue;
        xtest_.mapKeycode(loan.keycode, 0);
        changed = true;
    }
    if (changed) xtest_.flush();
    // The layout may change before the next typing, and with it which keycodes are spare.
    spare_.reset();
}

}  // namespace vornik
