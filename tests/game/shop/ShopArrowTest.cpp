// The way to the first shop: its "SHOP" boards hang inside the picture on both walls, and while
// they are above what the player sees, an arrow at the top of the picture points up to them.
#include <cmath>

#include "engine/ui/Text.h"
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
    EXPECT_TRUE(said.starts_with("SHOP ") && said.ends_with("m")) << said;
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

}  // namespace
