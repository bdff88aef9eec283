/*
 * Checks how an Injector decides which display a picture shows, from the picture's width and
 * height and perhaps a marker number. The table cases build an injector over fake displays, call
 * selectDisplay and read the outcome from its note, bounds, markers and undecided. A lone display
 * is taken whatever the size; among several, the size must fit exactly one, or a valid marker must
 * decide. Otherwise the bounds are empty and the displays still in question are offered as
 * markers.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_event_sink.h"
#include "core/input/display_marker.h"
#include "core/input/injector.h"

namespace vornik {
namespace {

// The main rectangle is kept apart from the list so that a failed query can be shown too: no
// displays, yet still a main rectangle to fall back on.
struct Layout {
    std::vector<DisplayInfo> displays;
    Rect main;
};

// one 1440x900 at (0,0)
const Layout single{{{{0, 0, 1440, 900}, PixelSize{1440, 900}}}, {0, 0, 1440, 900}};
// main 1920x1080 at (0,0) | second 2560x1440 at (1920,0)
const Layout pair{
    {{{0, 0, 1920, 1080}, PixelSize{1920, 1080}}, {{1920, 0, 2560, 1440}, PixelSize{2560, 1440}}},
    {0, 0, 1920, 1080}};
// main 1920x1080 at (0,0) | HiDPI 1440x900 points, 2880x1800 pixels, at (1920,0)
const Layout hidpi{
    {{{0, 0, 1920, 1080}, PixelSize{1920, 1080}}, {{1920, 0, 1440, 900}, PixelSize{2880, 1800}}},
    {0, 0, 1920, 1080}};
// main 1920x1080 at (0,0) | 1920x1080 at (1920,0) | 1920x1080 at (-1920,0)
const Layout equal{{{{0, 0, 1920, 1080}, PixelSize{1920, 1080}},
                    {{1920, 0, 1920, 1080}, PixelSize{1920, 1080}},
                    {{-1920, 0, 1920, 1080}, PixelSize{1920, 1080}}},
                   {0, 0, 1920, 1080}};
// main 1920x1080 at (0,0) whose mode cannot be read | 1280x1024 at (1920,0), mode unknown
const Layout noModes{{{{0, 0, 1920, 1080}, std::nullopt}, {{1920, 0, 1280, 1024}, std::nullopt}},
                     {0, 0, 1920, 1080}};
// a failed display query
const Layout none{{}, {0, 0, 1440, 900}};

// note is the text selectDisplay returns. It names the size in points when one of several displays
// was chosen, so the HiDPI one reads 1440 by 900 even if matched by its 2880x1800 pixels. It is
// empty for a lone display and while undecided.
struct Row {
    const char* what;
    const Layout& layout;
    std::int64_t width;
    std::int64_t height;
    Rect bounds;
    std::string note;
    // The displays, by number, whose markers must tell which one the picture shows.
    std::vector<std::size_t> undecided = {};
    std::optional<std::int64_t> marker = std::nullopt;
};

// What bounds() gives while no display is chosen.
const Rect noDisplay{};

TEST(SelectDisplay, Layouts) {
    // Width and height must match in the same unit: on hidpi, 2880x1800 fits the second display in
    // pixels and 1440x900 fits it in points, but 2880x900 mixes the two and fits neither. A
    // 1280x720 picture has the shape of both displays of pair, so there only marker 1 settles it.
    const Row rows[] = {
        {"single, exact", single, 1440, 900, {0, 0, 1440, 900}, ""},
        {"single, no match", single, 1000, 700, {0, 0, 1440, 900}, ""},
        {"pair, second",
         pair,
         2560,
         1440,
         {1920, 0, 2560, 1440},
         "display 2560\u00D7"
         "1440"},
        {"pair, main by size",
         pair,
         1920,
         1080,
         {0, 0, 1920, 1080},
         "display 1920\u00D7"
         "1080"},
        // A size no display has may be a scaled picture of any of them.
        {"pair, no match", pair, 800, 600, noDisplay, "", {0, 1}},
        {"pair, 0x0", pair, 0, 0, noDisplay, "", {0, 1}},
        {"pair, negative", pair, -2560, 1440, noDisplay, "", {0, 1}},
        {"pair, width only", pair, 2560, 1000, noDisplay, "", {0, 1}},
        {"pair, scaled picture of the second, by its marker",
         pair,
         1280,
         720,
         {1920, 0, 2560, 1440},
         "display 2560\u00D7"
         "1440",
         {},
         1},
        {"pair, a marker of no display counts for nothing",
         pair,
         2560,
         1440,
         {1920, 0, 2560, 1440},
         "display 2560\u00D7"
         "1440",
         {},
         5},
        {"pair, negative marker", pair, 800, 600, noDisplay, "", {0, 1}, -1},
        {"hidpi by pixels",
         hidpi,
         2880,
         1800,
         {1920, 0, 1440, 900},
         "display 1440\u00D7"
         "900"},
        {"hidpi by points",
         hidpi,
         1440,
         900,
         {1920, 0, 1440, 900},
         "display 1440\u00D7"
         "900"},
        {"hidpi, pixel width only", hidpi, 2880, 900, noDisplay, "", {0, 1}},
        {"equal sizes, undecided", equal, 1920, 1080, noDisplay, "", {0, 1, 2}},
        {"equal sizes, the third by its marker",
         equal,
         1920,
         1080,
         {-1920, 0, 1920, 1080},
         "display 1920\u00D7"
         "1080",
         {},
         2},
        {"single, scaled picture", single, 1280, 800, {0, 0, 1440, 900}, ""},
        {"no modes, by points",
         noModes,
         1280,
         1024,
         {1920, 0, 1280, 1024},
         "display 1280\u00D7"
         "1024"},
        {"no displays", none, 1440, 900, {0, 0, 1440, 900}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts on a display that is not in the layout, so that the choice shows.
        FakeDisplays displays;
        displays.main = {7, 7, 7, 7};
        FakeEventSink sink;
        FakeClock clock;
        Injector injector(displays, sink, clock);
        // The constructor saw only the 7,7 rectangle, so selectDisplay has to query the displays
        // again to find these.
        displays.list = row.layout.displays;
        displays.main = row.layout.main;
        EXPECT_EQ(injector.selectDisplay(row.width, row.height, row.marker), row.note);
        EXPECT_EQ(injector.bounds(), row.bounds);
        std::vector<DisplayMarker> markers;
        // A marker's number is the display's position in the list, and the markers must come back
        // in list order.
        for (std::size_t n : row.undecided) {
            markers.push_back(markerFor(n, row.layout.displays[n].bounds));
        }
        EXPECT_EQ(injector.markers(), markers);
        EXPECT_EQ(injector.undecided(), !row.undecided.empty());
        // Choosing a display must not post any input, not even a pointer move.
        EXPECT_TRUE(sink.events.empty());
    }
}

TEST(SelectDisplay, StartsOnTheMainDisplay) {
    FakeDisplays displays;
    displays.list = pair.displays;
    displays.main = pair.main;
    FakeEventSink sink;
    FakeClock clock;
    // No selectDisplay call comes first; the constructor alone takes the main rectangle.
    EXPECT_EQ(Injector(displays, sink, clock).bounds(), pair.main);
}

// Only the first sixteen displays are looked at.
TEST(SelectDisplay, SeventeenthDisplayIsNeverChosen) {
    FakeDisplays displays;
    // Displays 0 to 15 stand side by side, so the last one that counts starts at 1500. The one
    // added next has number 16.
    for (int i = 0; i < 16; ++i) displays.list.push_back({{i * 100.0, 0, 100, 100}, std::nullopt});
    displays.list.push_back({{1600, 0, 640, 480}, std::nullopt});
    displays.main = {0, 0, 100, 100};
    FakeEventSink sink;
    FakeClock clock;
    Injector injector(displays, sink, clock);
    // 640x480 is the seventeenth's size only; 100x100 that of all the others.
    for (const PixelSize size : {PixelSize{640, 480}, PixelSize{100, 100}}) {
        // Without the limit, 640x480 would fit exactly one display and be chosen outright. With it
        // that size fits none, and 100x100 fits all sixteen, so both leave the same sixteen
        // markers.
        injector.selectDisplay(size.width, size.height);
        const std::vector<DisplayMarker> markers = injector.markers();
        ASSERT_EQ(markers.size(), 16u);
        EXPECT_EQ(markers.back(), markerFor(15, {1500, 0, 100, 100}));
    }
    // A marker does not get past the limit either: 16 is treated like the number of no display.
    EXPECT_EQ(injector.selectDisplay(640, 480, 16), "");
    EXPECT_TRUE(injector.undecided());
}

}  // namespace
}  // namespace vornik
