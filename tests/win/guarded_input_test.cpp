/*
 * Checks how injected input is tracked as held keys and buttons: `changesOf` reduces INPUT records
 * to presses and releases, `HeldChange` carries one of them as bytes, `GuardedInput` gathers what
 * is still down, and `releasesOf` turns that into the INPUTs that let go. Nothing reaches Windows
 * here, as the tests only build INPUT values and compare them.
 */
#include "adapters/win/input_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorded_input.h"

namespace vornik {
namespace {

using Kind = HeldChange::Kind;

// `data` matters only for some flags: it picks XBUTTON1 or XBUTTON2 for an X button and holds the
// delta for a wheel.
INPUT rawMouse(DWORD flags, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    return input;
}

// The virtual key stays 0, so a record without KEYEVENTF_SCANCODE names no key that could be
// tracked.
INPUT rawKey(WORD scan, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

TEST(GuardedInputTest, ChangesOfInputs) {
    constexpr DWORD move = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    struct Row {
        std::string name;
        std::vector<INPUT> inputs;
        std::vector<HeldChange> changes;
    };
    // Moves and wheels leave nothing held, so they yield no change. An extended key is held under
    // its prefixed code: scan 0x48 with the extended flag becomes 0xE048.
    const std::vector<Row> rows{
        {"a move", {rawMouse(move)}, {}},
        {"left down with a move",
         {rawMouse(move | MOUSEEVENTF_LEFTDOWN)},
         {{Kind::Button, true, WinButton::Left}}},
        {"right up", {rawMouse(MOUSEEVENTF_RIGHTUP)}, {{Kind::Button, false, WinButton::Right}}},
        {"middle down",
         {rawMouse(MOUSEEVENTF_MIDDLEDOWN)},
         {{Kind::Button, true, WinButton::Middle}}},
        {"back", {rawMouse(MOUSEEVENTF_XDOWN, XBUTTON1)}, {{Kind::Button, true, WinButton::Back}}},
        {"forward up",
         {rawMouse(MOUSEEVENTF_XUP, XBUTTON2)},
         {{Kind::Button, false, WinButton::Forward}}},
        {"a wheel", {rawMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA)}, {}},
        {"key down", {rawKey(0x1E, KEYEVENTF_SCANCODE)}, {{Kind::Key, true, 0x1E}}},
        {"extended key up",
         {rawKey(0x48, KEYEVENTF_SCANCODE | KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP)},
         {{Kind::Key, false, 0xE048}}},
        {"a key by virtual key only is not ours", {rawKey(0, 0)}, {}},
        {"several, in order",
         {rawKey(0x2A, KEYEVENTF_SCANCODE), rawMouse(MOUSEEVENTF_LEFTUP)},
         {{Kind::Key, true, 0x2A}, {Kind::Button, false, WinButton::Left}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(changesOf(row.inputs), row.changes);
        for (const HeldChange& change : row.changes) {
            // Each expected change must also survive the trip through its bytes unaltered.
            const auto bytes = change.encode();
            EXPECT_EQ(HeldChange::decode(bytes.data()), change);
        }
    }
    // Decoding must refuse both an unknown first byte and a second byte of 2, rather than return
    // some change.
    const std::uint8_t garbage[][4] = {{'X', 1, 0, 0}, {'K', 2, 0, 0}};
    for (const auto& bytes : garbage) EXPECT_FALSE(HeldChange::decode(bytes).has_value());
}

class ScanPlusOne final : public SendInputCalls {
  public:
    unsigned int send(std::span<const INPUT>) override { return 0; }
    VirtualDesktop virtualDesktop() override { return {}; }
    // Adding one makes it visible which code was looked up: 0xE01D gives 0xE01E, so the lookup
    // gets the prefixed code although the INPUT carries only 0x1D.
    WORD virtualKeyOf(unsigned int scanCode) override { return static_cast<WORD>(scanCode + 1); }
};

TEST(GuardedInputTest, ReleasesKeysThenButtons) {
    GuardedInput held;
    // 0x1E is pressed and released again, so it needs no release, and letting go of a right button
    // that was never down adds none. Left comes out before Back although it was pressed later, so
    // buttons do not follow the order of pressing.
    const HeldChange changes[] = {
        {Kind::Key, true, 0x2A},
        {Kind::Button, true, WinButton::Back},
        {Kind::Key, true, 0xE01D},
        {Kind::Key, true, 0x1E},
        {Kind::Key, false, 0x1E},
        {Kind::Button, true, WinButton::Left},
        {Kind::Button, false, WinButton::Right},
    };
    for (const HeldChange& change : changes) held.apply(change);
    ScanPlusOne calls;
    const std::vector<test::Recorded> expected{
        test::keyInput(0x2A, KEYEVENTF_KEYUP, 0x2B),
        test::keyInput(0x1D, KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY, 0xE01E),
        test::mouseInput(MOUSEEVENTF_LEFTUP, 0),
        test::mouseInput(MOUSEEVENTF_XUP, XBUTTON1),
    };
    EXPECT_EQ(test::recorded(releasesOf(held, calls)), expected);
}

}  // namespace
}  // namespace vornik
