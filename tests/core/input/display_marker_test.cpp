#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "core/input/display_marker.h"

namespace vornik {
namespace {

// The customer page finds a marker at the same fractions of its picture whatever the size of
// the display, and reads its number back from the two coloured blocks.
TEST(DisplayMarker, CentredAtFixedFractions) {
    struct Row {
        const char* what;
        Rect display;
        Rect area;
    };
    const Row rows[] = {
        // 1920x1080 at (1280,0): blocks of 120x120
        {"offset", {1280, 0, 1920, 1080}, {1280 + 960 - 180, 540 - 60, 360, 120}},
        // 1600x900 at (-1600,-200)
        {"negative origin", {-1600, -200, 1600, 900}, {-1600 + 800 - 150, -200 + 450 - 50, 300, 100}},
        {"flipped rectangle", {1920, 1080, -1920, -1080}, {960 - 180, 540 - 60, 360, 120}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(markerFor(0, row.display).area, row.area);
    }
}

TEST(DisplayMarker, EveryNumberHasItsOwnColoursAfterTheSameKey) {
    std::set<std::tuple<int, int, int, int, int, int>> codes;
    for (std::size_t n = 0; n < 16; ++n) {
        const DisplayMarker m = markerFor(n, {0, 0, 1920, 1080});
        EXPECT_EQ(m.blocks[0], (MarkerColour{255, 0, 255}));
        EXPECT_NE(m.blocks[1], m.blocks[0]);
        EXPECT_NE(m.blocks[2], m.blocks[0]);
        codes.insert({m.blocks[1].red, m.blocks[1].green, m.blocks[1].blue, m.blocks[2].red,
                      m.blocks[2].green, m.blocks[2].blue});
    }
    EXPECT_EQ(codes.size(), 16u);
}

}  // namespace
}  // namespace vornik
