#include <cmath>

#include "session/controller.h"

namespace vornik {

namespace {

constexpr double sampleSeconds = 1.0 / 30.0;
// A still pointer costs no traffic: smaller movements wait until they add up.
constexpr double threshold = 0.0005;

}  // namespace

void Controller::startPointer() {
    stopPointer();
    pointerTimer_ = repeatOnMainThread(sampleSeconds, &Controller::reportPointer);
}

void Controller::stopPointer() {
    if (pointerTimer_) {
        pointerTimer_->invalidate();
        pointerTimer_.reset();
    }
    lastPointer_.reset();
}

void Controller::reportPointer() {
    // A sample queued just before reporting stopped must not go out after it.
    if (!pointerTimer_) return;
    const std::optional<Point> location = platform_.pointer.current();
    if (!location) return;
    const std::optional<DisplayFraction> at = fractionOfDisplay(injector_.bounds(), *location);
    if (!at) return;
    const double x = at->x;
    const double y = at->y;
    const bool visible = x >= 0 && x <= 1 && y >= 0 && y <= 1;
    if (lastPointer_ && lastPointer_->visible == visible &&
        std::abs(lastPointer_->x - x) < threshold && std::abs(lastPointer_->y - y) < threshold) {
        return;
    }
    lastPointer_ = PointerReport{x, y, visible};
    send(pointerMessage(x, y, visible));
}

}  // namespace vornik
