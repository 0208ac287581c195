// Where the replay window opens when a game's window opened it: beside it, never over it.
#include <gtest/gtest.h>

#include <string>

#include "app/WindowPlacement.h"

namespace {

// One row of the table: where the opening window lies and the top left corner the replay window
// must get for it.
struct BesideCase {
    const char* name;
    SDL_Rect opener;
    SDL_Point expected;
};
void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

class PlaceBeside : public ::testing::TestWithParam<BesideCase> {};

// A 1920x1080 screen (with a 40 px panel at its top), windows of 540x960.
TEST_P(PlaceBeside, GoesWhereItHidesNothingOfTheOpener) {
    const BesideCase& c = GetParam();
    const SDL_Rect usable{0, 40, 1920, 1040};
    SDL_Point at = vs::placeBeside(c.opener, usable, 540, 960);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
    const SDL_Rect placed{at.x, at.y, 540, 960};
    EXPECT_TRUE(placed.x >= usable.x && placed.y >= usable.y && placed.x + placed.w <= usable.x + usable.w &&
                placed.y + placed.h <= usable.y + usable.h)
        << "stays on the screen";
    // That row's opener leaves just 300 px free on each side, too little for a window 540 wide, so
    // an overlap is accepted there.
    if (std::string(c.name) != "NoRoomEitherSide") {
        EXPECT_FALSE(SDL_HasIntersection(&placed, &c.opener)) << "covers nothing of the opener";
    }
}

// CentredOpener ends at 690 + 540 = 1230, and a gap of 16 gives 1246. At the right edge that would
// run past 1920, so the window goes left: 1380 - 16 - 540 = 824. Low down, y = 300 would end at
// 1260, so it moves up to 1080 - 960 = 120. With no room on either side it lies 48 px right of and
// below the opener's corner.
INSTANTIATE_TEST_SUITE_P(Rows, PlaceBeside,
                         ::testing::Values(BesideCase{"CentredOpener", {690, 60, 540, 960}, {1246, 60}},
                                           BesideCase{"OpenerAtTheRightEdge", {1380, 60, 540, 960}, {824, 60}},
                                           BesideCase{"OpenerLowDown", {100, 300, 540, 960}, {656, 120}},
                                           BesideCase{"NoRoomEitherSide", {300, 40, 1320, 1000}, {348, 88}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowRect, ReadsFourWholeNumbersAndNothingElse) {
    SDL_Rect r{};
    EXPECT_TRUE(vs::parseWindowRect("690,60,540,960", r));
    EXPECT_EQ(r.x, 690);
    EXPECT_EQ(r.h, 960);
    EXPECT_TRUE(vs::parseWindowRect("-1920,0,540,960", r)) << "a screen to the left";
    // Too few or too many numbers, a zero width, letters, a trailing character and an oversized
    // width are refused.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "a,b,c,d", "1,2,3,4x", "1,2,99999,4"})
        EXPECT_FALSE(vs::parseWindowRect(bad, r)) << bad;
    EXPECT_FALSE(vs::parseWindowRect(nullptr, r));
}

}  // namespace
