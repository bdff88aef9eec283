/*
 * Samples the pointer on a timer and passes on only changes worth sending. Each tick reads the
 * location, converts it to a fraction of the bound display and compares it with the last report. A
 * tick without a location or fraction is skipped and leaves that report in place.
 */
#include "core/session/pointer_reporter.h"

#include <cmath>
#include <utility>

#include "core/input/display_mapping.h"

namespace vornik {

namespace {

constexpr double sampleSeconds = 1.0 / 30.0;
// A still pointer costs no traffic: smaller movements wait until they add up.
constexpr double threshold = 0.0005;

}  // namespace

PointerReporter::PointerReporter(Scheduler& scheduler, PointerLocation& pointer,
                                 std::function<Rect()> boundDisplay,
                                 std::function<void(const PointerReport&)> report)
    : scheduler_(scheduler),
      pointer_(pointer),
      boundDisplay_(std::move(boundDisplay)),
      report_(std::move(report)) {}

void PointerReporter::start() {
    stop();
    // The timer is this object's, so its ticks end with it.
    timer_ = scheduler_.repeat(sampleSeconds, [this] { sample(); });
}

void PointerReporter::stop() {
    timer_.reset();
    last_.reset();
}

void PointerReporter::sample() {
    const std::optional<Point> location = pointer_.current();
    if (!location) return;
    const std::optional<DisplayFraction> at = fractionOfDisplay(boundDisplay_(), *location);
    if (!at) return;
    const double x = at->x;
    const double y = at->y;
    const bool visible = x >= 0 && x <= 1 && y >= 0 && y <= 1;
    // The comparison is with the last report, not the last sample, so slow drift adds up: after
    // 0.5000, a sample at 0.5003 waits and one at 0.5006 goes out.
    if (last_ && last_->visible == visible && std::abs(last_->x - x) < threshold &&
        std::abs(last_->y - y) < threshold) {
        return;
    }
    last_ = PointerReport{x, y, visible};
    report_(*last_);
}

}  // namespace vornik
