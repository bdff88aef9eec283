/*
 * Translates synthetic pointer and key events into calls on the remote-desktop session. post picks
 * the handler by the event's kind, and the handler's result tells the caller whether the event was
 * accepted. Positions pass through move, for clicks as well, which picks a stream and makes the
 * point relative to it. The sink keeps no state between events; the streams are read from the
 * session for each position.
 */
#include "adapters/portal/portal_event_sink.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/input/key_codes.h"

namespace vornik {
namespace {

// Linux input button codes.
constexpr std::int32_t btnLeft = 0x110;
constexpr std::int32_t btnRight = 0x111;
constexpr std::int32_t btnMiddle = 0x112;
constexpr std::int32_t btnSide = 0x113;
constexpr std::int32_t btnExtra = 0x114;

// An event without a button gives nullopt, on which click refuses it.
std::optional<std::int32_t> evdevButton(std::optional<PhysicalButton> button) {
    if (!button) return std::nullopt;
    switch (*button) {
        case PhysicalButton::Left:
            return btnLeft;
        case PhysicalButton::Right:
            return btnRight;
        case PhysicalButton::Middle:
            return btnMiddle;
        case PhysicalButton::Back:
            return btnSide;
        case PhysicalButton::Forward:
            return btnExtra;
    }
    return std::nullopt;
}

// Straight-line distance to the rectangle, 0 for a point inside. For a rectangle at (0, 0) of 100
// by 50 and the point (103, 54), dx is 3 and dy is 4, so the result is 5.
double distanceTo(const Rect& r, Point p) {
    const double dx = std::max({r.x - p.x, 0.0, p.x - (r.x + r.width)});
    const double dy = std::max({r.y - p.y, 0.0, p.y - (r.y + r.height)});
    return std::hypot(dx, dy);
}

// The stream under the point, or the nearest one: the desktop accepts absolute motion only
// inside a stream.
const PortalStream* streamFor(const PortalStreams& streams, Point p) {
    const PortalStream* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const PortalStream& stream : streams) {
        const Rect& r = stream.bounds;
        // The right and bottom edges are exclusive, so side-by-side streams do not both claim
        // their border: with two streams 1920 wide at x = 0 and x = 1920, the point x = 1920
        // belongs to the second.
        if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) {
            return &stream;
        }
        const double d = distanceTo(r, p);
        // The strict comparison keeps the earlier stream when two are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = &stream;
        }
    }
    return best;
}

}  // namespace

bool PortalEventSink::post(const SyntheticEvent& event) {
    switch (event.kind) {
        case EventKind::Move:
            return move(event.position);
        case EventKind::ButtonDown:
            return click(event, true);
        case EventKind::ButtonUp:
            return click(event, false);
        case EventKind::Wheel:
            return scroll(event);
        case EventKind::KeyDown:
            return key(event.key, true);
        case EventKind::KeyUp:
            return key(event.key, false);
        case EventKind::Text:
            return false;
    }
    return false;
}

bool PortalEventSink::move(Point position) {
    // std::clamp lets NaN through, so a position that is not finite has to be stopped before the
    // arithmetic.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return false;
    const PortalStream* stream = streamFor(calls_.streams(), position);
    if (stream == nullptr) return false;
    const Rect& r = stream->bounds;
    // The last pixel is the far edge: a position on it must stay inside the stream.
    const double x = std::clamp(position.x - r.x, 0.0, std::max(r.width - 1, 0.0));
    // On a stream 1080 high at y = 0, a position of 1080 becomes 1079. The inner max keeps the
    // upper bound from falling below 0 for a height under 1, since std::clamp requires ordered
    // bounds.
    const double y = std::clamp(position.y - r.y, 0.0, std::max(r.height - 1, 0.0));
    return calls_.pointerMotionAbsolute(stream->node, x, y);
}

bool PortalEventSink::click(const SyntheticEvent& event, bool press) {
    const auto button = evdevButton(event.button);
    // The button is checked first, so an event without one leaves the pointer alone. The move
    // precedes the button call so that the press or release happens at the event's position.
    if (!button || !move(event.position)) return false;
    return calls_.pointerButton(*button, press);
}

bool PortalEventSink::scroll(const SyntheticEvent& event) {
    // Nothing to scroll counts as success, without a call to the session.
    if (event.wheelVertical == 0 && event.wheelHorizontal == 0) return true;
    // The core's wheel amounts are positive up and left; the desktop's are positive down and
    // right.
    return calls_.pointerAxis(-static_cast<double>(event.wheelHorizontal),
                              -static_cast<double>(event.wheelVertical));
}

bool PortalEventSink::key(KeyId key, bool press) {
    const KeyRow* row = keyRow(key);
    if (row == nullptr) return false;
    return calls_.keyboardKeycode(row->evdev, press);
}

}  // namespace vornik
