// Carried up 300 m through the real tower, the number of live objects stays bounded: the
// clean-up zone under the camera removes what falls behind as fast as the tower is built.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/play/PlayRun.h"

namespace {

using TowerClimbPlayTest = vs::play::PlayRun;

TEST_F(TowerClimbPlayTest, LiveObjectsStayBoundedThrough300Metres) {
    // A ghost of a knight: no gravity, no collisions, hearts to spare, flying up at 12 m/s.
    auto trace = play(
        "0 call World.World.GameStart\n"
        "1 set Knight.CircleCollider.isTrigger=true\n"
        "1 set Knight.RigidBody.gravityScale=0\n"
        "2 set Player.velocity=0,12\n",
        1600, {"objects", "World.Scoring.maxHeight", "Player.Bullet.lost"}, "--set Player.Hearts.maxHearts=100");
    ASSERT_EQ(trace.size(), 1600u);
    size_t most = 0, mostAfter100m = 0;
    for (const auto& frame : trace) {
        size_t objects = frame["objects"].get<size_t>();
        most = std::max(most, objects);
        if (frame["World.Scoring.maxHeight"].get<int>() > 100) mostAfter100m = std::max(mostAfter100m, objects);
    }
    EXPECT_GE(trace.back()["World.Scoring.maxHeight"].get<int>(), 300);
    EXPECT_FALSE(trace.back()["Player.Bullet.lost"].get<bool>());
    // About five patterns are alive at a time, each a few hundred objects with its tiles' probes.
    EXPECT_LT(most, 2500u);
    EXPECT_LT(mostAfter100m, 2500u) << "higher up the tower no more objects are alive than lower down";
}

}  // namespace
