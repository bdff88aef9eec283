/*
 * Turns synthetic events into INPUT records and hands them to SendInput. post picks a helper by
 * event kind; moves and buttons meet in pointer, which scales the position to the virtual desktop,
 * while wheel and key events build their own records. They all end in send, the one place that
 * sets blocked_. An event refused earlier returns false and leaves blocked_ as the last insertion
 * set it.
 */
#include "adapters/win/win_event_sink.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/input/key_codes.h"
#include "adapters/win/scan_code_input.h"

namespace vornik {
namespace {

// Without VIRTUALDESK the absolute coordinates would span the primary monitor only, not the whole
// desktop that normalised scales to.
constexpr DWORD absoluteMove = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;

// Windows turns a normalised coordinate n into the pixel origin + n * size / 65536, rounded
// down, so the smallest n that lands on a pixel is its offset * 65536 / size, rounded up.
std::optional<LONG> normalised(double value, int origin, int size) {
    // NaN and infinity can't be converted to an integer, and a size of zero would divide by zero
    // below.
    if (!std::isfinite(value) || size <= 0) return std::nullopt;
    const double last = static_cast<double>(origin) + size - 1;
    const auto pixel =
        static_cast<std::int64_t>(std::clamp(std::round(value), static_cast<double>(origin), last));
    // 64 bits are needed: from an offset of 32768 on, the product with 65536 no longer fits in 32.
    // For pixel 5 of 1920, (327680 + 1919) / 1920 gives 171, which maps back to 5, where 170 would
    // give 4.
    const std::int64_t offset = pixel - origin;
    return static_cast<LONG>((offset * 65536 + size - 1) / size);
}

struct ButtonInput {
    DWORD flags;
    DWORD data;
};

// Windows has an input for each button and none beyond.
std::optional<ButtonInput> buttonInput(std::optional<PhysicalButton> button, bool press) {
    // Back and Forward share the XDOWN and XUP flags, so only data tells them apart; for the other
    // buttons it stays 0.
    const auto of = [press](DWORD down, DWORD up, DWORD data = 0) {
        return ButtonInput{press ? down : up, data};
    };
    if (!button) return std::nullopt;
    switch (*button) {
        case PhysicalButton::Left:
            return of(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        case PhysicalButton::Middle:
            return of(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
        case PhysicalButton::Right:
            return of(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
        case PhysicalButton::Back:
            return of(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1);
        case PhysicalButton::Forward:
            return of(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2);
    }
    return std::nullopt;
}

INPUT wheelInput(DWORD flags, std::int64_t notches) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    // mouseData is a DWORD that Windows reads as signed.
    input.mi.mouseData = static_cast<DWORD>(static_cast<LONG>(notches * WHEEL_DELTA));
    return input;
}

}  // namespace

bool WinEventSink::post(const SyntheticEvent& event) {
    switch (event.kind) {
        case EventKind::Move:
            return pointer(event, 0, 0);
        case EventKind::ButtonDown:
            return button(event, true);
        case EventKind::ButtonUp:
            return button(event, false);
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

// The position and the button travel in one input, so the button lands where it was meant.
bool WinEventSink::pointer(const SyntheticEvent& event, DWORD buttonFlags, DWORD mouseData) {
    // Read for every event, so a monitor added or moved since the last one is taken into account.
    const VirtualDesktop desktop = calls_.virtualDesktop();
    const auto x = normalised(event.position.x, desktop.left, desktop.width);
    const auto y = normalised(event.position.y, desktop.top, desktop.height);
    if (!x || !y) return false;
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = *x;
    input.mi.dy = *y;
    input.mi.dwFlags = absoluteMove | buttonFlags;
    input.mi.mouseData = mouseData;
    return send({&input, 1});
}

bool WinEventSink::button(const SyntheticEvent& event, bool press) {
    const auto input = buttonInput(event.button, press);
    if (!input) return false;
    return pointer(event, input->flags, input->data);
}

bool WinEventSink::scroll(const SyntheticEvent& event) {
    // Both axes take their pixels before anything is decided, so an amount short of a notch on one
    // still counts later when the other sends.
    const std::int64_t up = verticalWheel_.take(event.wheelVertical);
    const std::int64_t left = horizontalWheel_.take(event.wheelHorizontal);
    std::vector<INPUT> inputs;
    if (up != 0) inputs.push_back(wheelInput(MOUSEEVENTF_WHEEL, up));
    // A positive horizontal amount scrolls left; Windows' positive tilt is to the right.
    if (left != 0) inputs.push_back(wheelInput(MOUSEEVENTF_HWHEEL, -left));
    // Less than a notch is no failure. Passing an empty list to send would also clear blocked_
    // though nothing had been inserted.
    if (inputs.empty()) return true;
    return send(inputs);
}

bool WinEventSink::key(KeyId key, bool press) {
    const KeyRow* row = keyRow(key);
    if (row == nullptr) return false;
    const INPUT input = scanCodeInput(row->windowsScan, press, calls_);
    return send({&input, 1});
}

bool WinEventSink::send(std::span<const INPUT> inputs) {
    const unsigned int inserted = calls_.send(inputs);
    // A partial insertion counts as blocked: with 1 of 2 wheel inputs accepted the result is
    // false, though the first one took effect.
    blocked_ = inserted < inputs.size();
    return !blocked_;
}

}  // namespace vornik
