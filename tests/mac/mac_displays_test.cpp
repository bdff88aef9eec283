#include "adapters/mac/mac_displays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "mac_standin/recording.h"

namespace vornik {

// Lets a failed comparison print the displays readably. It sits in the type's own namespace,
// outside the unnamed one, so that GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const DisplayInfo& d) {
    out << "{" << d.bounds.x << ", " << d.bounds.y << ", " << d.bounds.width << " x "
        << d.bounds.height;
    if (d.pixels) out << ", " << d.pixels->width << " x " << d.pixels->height << " px";
    return out << "}";
}

// Two displays without a mode are equal here, but one without a mode never equals one with a mode.
bool operator==(const DisplayInfo& a, const DisplayInfo& b) {
    return a.bounds == b.bounds && a.pixels == b.pixels;
}

namespace {

using standin::Display;
using standin::Recording;
using Calls = std::vector<std::string>;

Display display(CGDirectDisplayID id, CGRect bounds, std::optional<Display::Mode> mode) {
    return {id, bounds, mode};
}

Display::Mode pixels(std::size_t width, std::size_t height) {
    return {width, height};
}

// Displays in a row from left to right, 1000 points apart, with ids from 1. Distinct positions let
// a comparison notice a wrong order or a wrong selection.
std::vector<Display> manyDisplays(std::size_t count) {
    std::vector<Display> displays;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = 1000.0 * static_cast<double>(i);
        displays.push_back(display(static_cast<CGDirectDisplayID>(i + 1), {{x, 0}, {1000, 800}},
                                   pixels(1000, 800)));
    }
    return displays;
}

// Must mirror manyDisplays() in position and size, as the two are compared element by element.
std::vector<DisplayInfo> manyInfos(std::size_t count) {
    std::vector<DisplayInfo> infos;
    for (std::size_t i = 0; i < count; ++i) {
        infos.push_back({{1000.0 * static_cast<double>(i), 0, 1000, 800}, PixelSize{1000, 800}});
    }
    return infos;
}

struct Listing {
    std::string name;
    std::vector<Display> displays;
    std::vector<DisplayInfo> expected;
};

// Bounds are in points and the mode is in pixels, and neither is worked out from the other: 1440 x
// 900 points may come with 2880 x 1800 pixels. Negative origins pass through unchanged. A display
// without a mode stays in the list with no pixel size.
TEST(MacDisplays, ListsBoundsInPointsAndModesInPixels) {
    const std::vector<Listing> cases = {
        {"none", {}, {}},
        {"one",
         {display(1, {{0, 0}, {1920, 1080}}, pixels(1920, 1080))},
         {{{0, 0, 1920, 1080}, PixelSize{1920, 1080}}}},
        {"Retina: twice the pixels of its points",
         {display(4, {{0, 0}, {1440, 900}}, pixels(2880, 1800))},
         {{{0, 0, 1440, 900}, PixelSize{2880, 1800}}}},
        {"several, in the system's order, one left of the main one",
         {display(7, {{0, 0}, {1440, 900}}, pixels(2880, 1800)),
          display(3, {{-1280, -124}, {1280, 1024}}, pixels(1280, 1024)),
          display(9, {{1440, 0}, {2560, 1440}}, pixels(5120, 2880))},
         {{{0, 0, 1440, 900}, PixelSize{2880, 1800}},
          {{-1280, -124, 1280, 1024}, PixelSize{1280, 1024}},
          {{1440, 0, 2560, 1440}, PixelSize{5120, 2880}}}},
        {"one without a mode",
         {display(1, {{0, 0}, {1440, 900}}, pixels(2880, 1800)),
          display(2, {{1440, 0}, {800, 600}}, std::nullopt)},
         {{{0, 0, 1440, 900}, PixelSize{2880, 1800}}, {{1440, 0, 800, 600}, std::nullopt}}},
        {"exactly sixteen", manyDisplays(16), manyInfos(16)},
        {"more than sixteen: the first sixteen", manyDisplays(20), manyInfos(16)},
    };
    for (const Listing& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recording for each case, so calls and counts start from nothing.
        Recording recording;
        recording.displays = c.displays;
        MacDisplays displays;
        EXPECT_EQ(displays.activeDisplays(), c.expected);
        // Ends the test if nothing was recorded, because front() on an empty vector is undefined.
        ASSERT_FALSE(recording.calls().empty());
        // The adapter asks for at most sixteen displays, so with twenty attached the answer is
        // sixteen.
        EXPECT_EQ(recording.calls().front(), "CGGetActiveDisplayList(16) -> " +
                                                 std::to_string(c.expected.size()) + " displays");
        EXPECT_EQ(recording.creations("mode"), recording.releases("mode"));
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

// Each display is finished before the next one starts, and its mode is released after both sizes
// are read. Display 6 has no mode, so there is no size to read and nothing to release.
TEST(MacDisplays, ReadsEachDisplayThenReleasesItsMode) {
    Recording recording;
    recording.displays = {display(5, {{0, 0}, {1440, 900}}, pixels(2880, 1800)),
                          display(6, {{1440, 0}, {800, 600}}, std::nullopt)};
    MacDisplays displays;
    displays.activeDisplays();
    EXPECT_EQ(recording.calls(),
              (Calls{"CGGetActiveDisplayList(16) -> 2 displays", "CGDisplayBounds(5)",
                     "CGDisplayCopyDisplayMode(5) -> mode1", "CGDisplayModeGetPixelWidth(mode1)",
                     "CGDisplayModeGetPixelHeight(mode1)", "CGDisplayModeRelease(mode1)",
                     "CGDisplayBounds(6)", "CGDisplayCopyDisplayMode(6) -> NULL"}));
    EXPECT_EQ(recording.faults(), Calls{});
}

// A failed query gives an empty list, and the single recorded call shows that no display is asked
// for its bounds afterwards.
TEST(MacDisplays, ListsNothingWhenTheQueryFails) {
    Recording recording;
    recording.displays = manyDisplays(2);
    recording.displayListFails = true;
    MacDisplays displays;
    EXPECT_EQ(displays.activeDisplays(), std::vector<DisplayInfo>{});
    EXPECT_EQ(recording.calls(), Calls{"CGGetActiveDisplayList(16) -> failure"});
}

// The main display is found by its id and not by its place in the list. The second case makes the
// second display the main one, at (-1280, -124).
TEST(MacDisplays, MainDisplayBoundsAreThoseOfTheMainDisplay) {
    struct Case {
        std::string name;
        CGDirectDisplayID main;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {"the first listed", 7, {0, 0, 1440, 900}},
        {"not the first listed", 3, {-1280, -124, 1280, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        recording.displays = {display(7, {{0, 0}, {1440, 900}}, pixels(2880, 1800)),
                              display(3, {{-1280, -124}, {1280, 1024}}, pixels(1280, 1024))};
        recording.mainDisplay = c.main;
        MacDisplays displays;
        EXPECT_EQ(displays.mainDisplayBounds(), c.expected);
        // Exactly two calls: the list of active displays is not read for this.
        EXPECT_EQ(recording.calls(), (Calls{"CGMainDisplayID() -> " + std::to_string(c.main),
                                            "CGDisplayBounds(" + std::to_string(c.main) + ")"}));
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

}  // namespace
}  // namespace vornik
