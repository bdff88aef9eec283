/*
 * Turns INPUT records, which hold a union and have no equality, into plain values that tests can
 * compare and print. `recorded` converts what was really sent, while `pointerAt`, `keyInput` and
 * `mouseInput` build what a test expects.
 */
#pragma once

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

namespace vornik::test {

// One INPUT as a comparable value: what a test expects SendInput to be given.
struct Recorded {
    DWORD type = INPUT_MOUSE;
    LONG dx = 0;
    LONG dy = 0;
    DWORD mouseData = 0;
    DWORD flags = 0;
    WORD scan = 0;
    WORD vk = 0;
    friend bool operator==(const Recorded&, const Recorded&) = default;
};

// `type` decides which union member may be read; the fields of the other kind stay 0 so that
// equality holds.
inline Recorded recorded(const INPUT& input) {
    if (input.type == INPUT_KEYBOARD) {
        return {INPUT_KEYBOARD, 0, 0, 0, input.ki.dwFlags, input.ki.wScan, input.ki.wVk};
    }
    return {input.type, input.mi.dx, input.mi.dy, input.mi.mouseData, input.mi.dwFlags, 0, 0};
}

inline std::vector<Recorded> recorded(std::span<const INPUT> inputs) {
    std::vector<Recorded> all;
    for (const INPUT& input : inputs) all.push_back(recorded(input));
    return all;
}

inline std::ostream& operator<<(std::ostream& out, const Recorded& r) {
    out << std::hex << "{flags 0x" << r.flags;
    if (r.type == INPUT_KEYBOARD) return out << " scan 0x" << r.scan << " vk 0x" << r.vk << "}";
    // Shown signed, so one notch down reads -120 and not 4294967176.
    return out << std::dec << " at " << r.dx << "," << r.dy << " data "
               << static_cast<LONG>(r.mouseData) << "}";
}

constexpr DWORD absolute = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;

inline Recorded pointerAt(LONG dx, LONG dy, DWORD buttonFlags = 0, DWORD data = 0) {
    return {INPUT_MOUSE, dx, dy, data, absolute | buttonFlags};
}

// KEYEVENTF_SCANCODE is added here, so callers pass only the extended and key-up flags.
inline Recorded keyInput(WORD scan, DWORD flags, WORD vk) {
    return {INPUT_KEYBOARD, 0, 0, 0, KEYEVENTF_SCANCODE | flags, scan, vk};
}

inline Recorded mouseInput(DWORD flags, LONG data) {
    return {INPUT_MOUSE, 0, 0, static_cast<DWORD>(data), flags};
}

}  // namespace vornik::test
