#include "adapters/x11/lent_keycodes.h"

#include <algorithm>

namespace vornik {

std::vector<LentKeycodes::Loan>& LentKeycodes::spare() {
    if (!spare_) {
        spare_.emplace();
        for (unsigned int keycode : xtest_.keycodesWithoutKeysyms()) {
            if (std::ranges::find(kept_, keycode) == kept_.end()) spare_->push_back(Loan{keycode});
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
    Loan& oldest = *std::ranges::min_element(*spare_, {}, &Loan::used);
    std::erase_if(unsent_, [&](const KeycodeKeysym& m) { return m.keycode == oldest.keycode; });
    unsent_.push_back({oldest.keycode, keysym});
    oldest.keysym = keysym;
    oldest.used = lendings_;
    return oldest.keycode;
}

void LentKeycodes::send() {
    if (unsent_.empty()) return;
    xtest_.mapKeycodes(unsent_);
    unsent_.clear();
}

void LentKeycodes::giveBack() {
    unsent_.clear();
    if (!spare_) return;
    std::vector<KeycodeKeysym> back;
    for (const Loan& loan : *spare_) {
        if (loan.keysym != 0) back.push_back({loan.keycode, 0});
    }
    if (!back.empty()) {
        xtest_.mapKeycodes(back);
        xtest_.flush();
    }
    // The layout may change before the next typing, and with it which keycodes are spare.
    spare_.reset();
}

}  // namespace vornik
