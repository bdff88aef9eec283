#include "core/input/typing_budget.h"

#include <algorithm>

namespace vornik {

bool TypingBudget::take(double now, std::size_t characters) {
    // A clock that goes back gives nothing back.
    if (refilled_ && now > *refilled_) {
        left_ = std::min<double>(burst, left_ + (now - *refilled_) * charactersPerSecond);
    }
    if (!refilled_ || now > *refilled_) refilled_ = now;
    const auto wanted = static_cast<double>(characters);
    if (wanted > left_) return false;
    left_ -= wanted;
    return true;
}

}  // namespace vornik
