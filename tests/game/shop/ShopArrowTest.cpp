// The way to the first shop: its "SHOP" boards hang inside the picture on both walls, and while
// they are wholly above what the player sees, an arrow at the top of the picture points up to
// them with the distance still to climb; once any of a board shows, the arrow goes.
#include <cmath>

#include <ostream>
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/camera/SmoothFollow2D.h"
#include "game/run/WorldLabel.h"
#include "game/shop/ShopArrow.h"
#include "game/shop/ShopSign.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class ShopArrowRun : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        startRun();
        step(2);  // the shop pattern is built in the first frame, its boards start in the next
    }
    ShopArrow& arrow() { return *object("World").get<ShopArrow>(); }
    // Carries the knight up and lets the camera settle on him.
    void carryTo(float y) {
        for (int i = 0; i < 240; ++i) {
            body().setVelocity({0, 0});
            knight().transform.setPosition({0, y, 0});
            step();
        }
    }
};

TEST_F(ShopArrowRun, PointsUpToTheFirstShopUntilItsBoardsAreInView) {
    ASSERT_TRUE(shown("ShopArrow")) << "the first shop is above the picture at the start";
    std::string said = arrow().label->text;
    EXPECT_TRUE(said.starts_with("SHOP\n") && said.ends_with(" m up")) << said << ": a distance, not a height";
    int metres = std::stoi(said.substr(5));
    EXPECT_GE(metres, 15);
    EXPECT_LE(metres, 26) << "the first shop is within about 25 m";

    int boards = 0;
    for (ShopSign* sign : engine->findComponents<ShopSign>()) {
        Object& o = sign->object();
        if (o.name != "StoreSign") continue;  // the rooms' own signs hang beside the tower
        ++boards;
        EXPECT_LE(std::fabs(o.transform.position().x), 5.7f) << "a door's board reads whole from the shaft";
    }
    EXPECT_EQ(boards, 2) << "one board in each door";

    carryTo(14);
    EXPECT_FALSE(shown("ShopArrow")) << "the boards are in view: no arrow";
}

// The camera held still with the board's centre this far above the lower edge of the HUD band
// as the screen shows it (the pixel-perfect picture leaves bands round it, and the HUD keeps to
// the screen's top, so it covers less of the tower than its place on the canvas says): the arrow
// shows only while none of the board does.
struct BoardPlace {
    const char* name;
    float aboveBand;
    bool arrow;
};
void PrintTo(const BoardPlace& row, std::ostream* os) { *os << row.name; }

class ShopArrowBoard : public ShopArrowRun, public ::testing::WithParamInterface<BoardPlace> {};

TEST_P(ShopArrowBoard, StepsAsideOnceAnyOfTheBoardShows) {
    const BoardPlace& row = GetParam();
    const ShopSign* board = nullptr;
    for (ShopSign* sign : engine->findComponents<ShopSign>())
        if (sign->object().name == "StoreSign") board = sign;
    ASSERT_NE(board, nullptr);
    const float boardY = board->transform().position().y;
    Object& rig = object("CameraRig");
    rig.get<SmoothFollow2D>()->enabled = false;
    Camera& lens = *arrow().camera;
    const Widget& band = *object("TopEdge").get<Widget>();
    const float bandAbove = worldHeightUnder(band, lens) - lens.transform().position().y;
    EXPECT_GT(bandAbove, lens.orthographicSize - arrow().hiddenTop + 2) << "the HUD keeps to the screen's top";
    EXPECT_LT(bandAbove, lens.orthographicSize) << "and still covers the top of the picture";
    const float lensOffset = lens.transform().position().y - rig.transform.position().y;
    rig.transform.setPosition({0, boardY - row.aboveBand - bandAbove - lensOffset, 0});
    knight().transform.setPosition({0, boardY - 13, 0});
    body().setVelocity({0, 0});
    step();
    EXPECT_EQ(shown("ShopArrow"), row.arrow);
    if (row.arrow) {
        EXPECT_EQ(arrow().label->text, ShopArrow::distanceText(13));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ShopArrowBoard,
                         ::testing::Values(BoardPlace{"WhollyAboveThePicture", 1.0f, true},
                                           BoardPlace{"ItsFootPeeksBelowTheBand", 0.3f, false},
                                           BoardPlace{"InView", -3.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
