// The tutorial's moving pictures: straight lines from key to key, a loop that starts over, and
// real time, so the pictures play while the run behind them is paused.
#include "engine/ui/Image.h"
#include "game/run/WidgetMotion.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class WidgetMotionTest : public GameFixture {
protected:
    WidgetMotion& hop() {
        Object& o = engine->create("Hop");
        o.add<ImageWidget>();
        WidgetMotion& m = o.add<WidgetMotion>();
        m.period = 2;
        m.keys = {{0, {0, 0}, 1}, {0.5f, {0, 0}, 1}, {1.0f, {100, 200}, 0.5f}, {2, {0, 0}, 1}};
        engine->created(o);
        return m;
    }
};

TEST_F(WidgetMotionTest, MovesInStraightLinesBetweenKeys) {
    WidgetMotion& m = hop();
    struct Case {
        float t;
        Vec2 at;
        float alpha;
    };
    for (Case c : {Case{-1, {0, 0}, 1}, Case{0.25f, {0, 0}, 1}, Case{0.75f, {50, 100}, 0.75f}, Case{1.0f, {100, 200}, 0.5f},
                   Case{1.5f, {50, 100}, 0.75f}, Case{3, {0, 0}, 1}}) {
        MotionKey k = m.at(c.t);
        EXPECT_NEAR(k.position.x, c.at.x, 1e-3) << c.t;
        EXPECT_NEAR(k.position.y, c.at.y, 1e-3) << c.t;
        EXPECT_NEAR(k.alpha, c.alpha, 1e-3) << c.t;
    }
}

TEST_F(WidgetMotionTest, LoopsInRealTimeWhileTheGameIsPaused) {
    WidgetMotion& m = hop();
    engine->time().setScale(0);
    step(45);  // 0.75 s of real time
    EXPECT_NEAR(m.transform().localPosition().x, 50, 1.0);
    EXPECT_NEAR(m.object().get<ImageWidget>()->color.a, 0.75f, 0.02f);
    step(120);  // two seconds more: the same place in the next loop
    EXPECT_NEAR(m.transform().localPosition().x, 50, 1.0);
}

}  // namespace
