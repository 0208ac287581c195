// Enemies: the kill and its reward, the effects it leaves, touch of death, and the patrol that
// walks a ledge, turns at its ends and at walls, and speeds up with the climb.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/combat/Enemy.h"
#include "game/combat/Hearts.h"
#include "game/combat/Patrol.h"
#include "game/combat/PlayerActivePowerUps.h"
#include "game/level/PatternGenerator.h"
#include "game/run/Ui.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// ---- the kill, in the gameplay scene with its knight and ammunition bar

class EnemyKill : public GameFixture {
protected:
    // The base sets the game up, so it goes first. The knight is left standing on the floor before
    // a test spawns anything.
    void SetUp() override {
        GameFixture::SetUp();
        startRun();
        settle();
    }
    // Far from the knight, so that only what the test does touches it.
    Enemy& enemy(const char* templ = "enemy_walker", Vec3 at = {40, 40, 0}) {
        // The step lets the enemy's components start before a test changes or kills it. The
        // reference is good until the enemy is removed at the end of a frame; tests that outlive
        // it hold an ObjectRef.
        Enemy* e = engine->spawn(templ, at)->get<Enemy>();
        step();
        return *e;
    }
    // No step here, so the projectile is still where it was put when it is handed on. The tests
    // that call the enemy directly place it away from the enemy, so physics adds no contact of its
    // own.
    Object& projectileAt(Vec3 at) { return *engine->spawn("projectile", at); }
    int iconsShown() {
        int n = 0;
        // A reference that is empty or whose object is gone counts as not shown.
        for (const ObjectRef& icon : world().ui->bulletsUi) n += icon && icon->activeSelf() ? 1 : 0;
        return n;
    }
};

struct Reward {
    const char* name;
    int reward, before, after;
};
void PrintTo(const Reward& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in listings

class EnemyReward : public EnemyKill, public ::testing::WithParamInterface<Reward> {};

TEST_P(EnemyReward, PaysUpToTheMaximumAndRedrawsTheBar) {
    // The rows are worked out for a maximum of 10, so another value in the scene stops the test
    // here and not with a puzzling count.
    ASSERT_EQ(bullet().maxBullets, 10);
    Enemy& e = enemy();
    e.bullets = GetParam().reward;
    bullet().bullets = GetParam().before;
    // No frame is stepped after this, so the payment and the redrawing of the bar must both happen
    // inside the call.
    e.Die(&projectileAt({50, 50, 0}), true);
    EXPECT_EQ(bullet().bullets, GetParam().after);
    EXPECT_EQ(iconsShown(), GetParam().after) << "the ammunition bar is redrawn";
}

// 8 + 3 would be 11 and is held at 10, 2 + 3 gives 5 with room to spare, and a full gun stays at
// 10.
INSTANTIATE_TEST_SUITE_P(Rows, EnemyReward,
                         ::testing::Values(Reward{"PastTheMaximum", 3, 8, 10}, Reward{"WithRoom", 3, 2, 5},
                                           Reward{"AtTheMaximum", 2, 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyKill, AProjectileFallingOnItKillsItAndGoesWithIt) {
    Enemy& e = enemy("enemy_walker", {30, 30, 0});
    // Turns false once its object is removed, which lets the test ask about the enemy afterwards.
    // The plain reference e must not be used after the loop.
    ObjectRef enemyRef(&e.object());
    bullet().bullets = 4;
    ObjectRef shot(&projectileAt({30, 31.5f, 0}));
    // Stops in the frame the enemy goes, with one second as the limit. The effects are then looked
    // up while they are fresh; the floating text lasts just one second.
    for (int i = 0; i < 60 && enemyRef; ++i) step();
    EXPECT_FALSE(enemyRef) << "the enemy is gone";
    EXPECT_FALSE(shot) << "the projectile is gone with it";
    // The 4 bullets from above plus the walker's own reward of 2.
    EXPECT_EQ(bullet().bullets, 6);
    EXPECT_TRUE(engine->find("EnemyDeath")) << "the death effect";
    EXPECT_TRUE(engine->find("Splatter"));
    EXPECT_TRUE(engine->find("BulletsText"));
}

TEST_F(EnemyKill, TwoProjectilesInOneStepPayOnce) {
    Enemy& e = enemy();
    ObjectRef enemyRef(&e.object());
    bullet().bullets = 4;
    Object& first = projectileAt({50, 50, 0});
    Object& second = projectileAt({52, 50, 0});
    ObjectRef firstRef(&first), secondRef(&second);
    // Both contacts reach the enemy before its removal at the end of the frame.
    e.onTriggerEnter(*first.get<Collider>());
    // Called by hand rather than left to physics, so that both contacts surely fall in the same
    // frame. Paying for each would give 8.
    e.onTriggerEnter(*second.get<Collider>());
    EXPECT_EQ(bullet().bullets, 6);
    EXPECT_TRUE(e.addedBullets);
    // The removals take effect at the end of this frame, so the references are asked after it. The
    // count is read again to show that the removal pays nothing.
    step();
    EXPECT_FALSE(enemyRef);
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(secondRef) << "each contact removes its projectile";
    EXPECT_EQ(bullet().bullets, 6);
}

TEST_F(EnemyKill, OnlyProjectilesKill) {
    Enemy& e = enemy();
    ObjectRef enemyRef(&e.object());
    // Covers other objects, an untagged one and a spelling in small letters, since the comparison
    // of tags minds the case.
    for (const char* tag : {"Player", "Enemy", "", "projectile"}) {
        Object& o = engine->create("Toucher");
        o.tag = tag;
        o.add<BoxCollider>().isTrigger = true;
        // Announced to the engine after the tag and the collider are in place, so it is complete
        // when the engine takes it up.
        engine->created(o);
        e.onTriggerEnter(*o.get<Collider>());
    }
    // A kill would remove the enemy at the end of a frame, so without this step the reference
    // would hold either way.
    step();
    EXPECT_TRUE(enemyRef);
    EXPECT_FALSE(e.addedBullets);
}

TEST_F(EnemyKill, TheFloatingTextIsGoneOneSecondAfterTheKill) {
    Enemy& e = enemy("enemy_flyer");
    e.Die(&projectileAt({50, 50, 0}), true);
    ObjectRef text(engine->find("BulletsText"));
    ASSERT_TRUE(text);
    // Split as 59 + 1 to pin the exact frame: the text must still be there after the first part
    // and gone after the last frame.
    step(59);
    EXPECT_TRUE(text) << "59/60 s after the kill";
    step();
    EXPECT_FALSE(text) << "1 s after the kill";
}

struct Touch {
    const char* name;
    bool touchOfDeath;
    bool enemyDies;
    int bulletsAfter;
};
void PrintTo(const Touch& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in listings

class EnemyTouched : public EnemyKill, public ::testing::WithParamInterface<Touch> {};

TEST_P(EnemyTouched, TouchOfDeathKillsAndPaysAndStillCostsAHeart) {
    auto* powerUps = knight().get<PlayerActivePowerUps>();
    // Added when the knight does not carry it yet, and then made known to the engine. One that is
    // already there is used as it is, since a second would leave it unclear which the enemy reads.
    if (!powerUps) {
        powerUps = &knight().add<PlayerActivePowerUps>();
        engine->created(knight());
    }
    powerUps->touchOfDeath = GetParam().touchOfDeath;
    bullet().bullets = 4;
    // Spawned right on the knight, so the two overlap from the start and the touch comes from
    // physics, not from a direct call.
    ObjectRef enemyRef(engine->spawn("enemy_walker", knightAt()));
    step(3);
    EXPECT_EQ(static_cast<bool>(enemyRef), !GetParam().enemyDies);
    EXPECT_EQ(bullet().bullets, GetParam().bulletsAfter);
    EXPECT_TRUE(engine->find("Knight")) << "the knight stays";
    // Two hearts are left in both rows, so killing the enemy by touch does not spare him the
    // damage.
    EXPECT_EQ(knight().get<Hearts>()->currentHearts, 2) << "Hearts reacts to the same touch";
}

INSTANTIATE_TEST_SUITE_P(Rows, EnemyTouched,
                         ::testing::Values(Touch{"WithTouchOfDeath", true, true, 6}, Touch{"Plain", false, false, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the patrol, on a few tiles of its own

class Patrolling : public ::testing::Test {
protected:
    // At this step 50 frames make one second, which the distances below are worked out from.
    static constexpr float kStep = 0.02f;  // one physics step a frame

    // The engine member is already built when this body runs. The types have to be registered
    // before the first spawn, and the layers named before a patrol starts, because it looks up the
    // one called "Floor".
    Patrolling() {
        registerEngineTypes();
        registerGameTypes();
        nameLayers(engine);
    }
    static void nameLayers(Engine& e) {
        const char* names[] = {"Floor", "Player", "Projectile", "Enemy", "Hazard", "Stage", "Cleanup"};
        // The names take the layers from 8 on in this order, which makes "Floor" layer 8. The
        // bound has to match the length of the list.
        for (int i = 0; i < 7; ++i) e.layers().setName(8 + i, names[i]);
    }

    // A row of floor tiles whose tops are at y = 0.5, from x0 (its first tile's centre).
    void floor(float x0, int count, float y = 0) {
        // Tiles are one unit wide and placed by their centres, so a row from -2 with 5 tiles has
        // centres -2 to 2 and reaches from -2.5 to 2.5.
        for (int i = 0; i < count; ++i) engine.spawn("ground", {x0 + static_cast<float>(i), y, 0});
    }
    void wall(float x, float y) { engine.spawn("wall", {x, y, 0}); }
    // An enemy standing on the floor row, its feet on the tops of the tiles.
    Patrol& enemy(const char* templ, float x, float y = 1) {
        // The frame run here starts the patrol, so tests take their starting position after this
        // call and not from the x they passed in.
        Patrol* p = engine.spawn(templ, {x, y, 0})->get<Patrol>();
        engine.frame(kStep);
        return *p;
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) engine.frame(kStep);
    }
    static float x(const Patrol& p) { return p.transform().position().x; }
    // Compares the angles exactly, so this expects the turn to be written as -180 and would not
    // accept an equal turn of 180.
    static bool facingLeft(const Patrol& p) { return p.transform().localEuler() == Vec3{0, -180, 0}; }

    GameEngine engine{EngineConfig{VS_SOURCE_ASSETS, {}, 1, true}};
};

// The rows follow the larger of speed times difficulty and minSpeed, with the speed taken as it is
// when there is no generator: 2 x 1 is raised to 3, 2 x 2 gives 4. The animator runs at a fifth of
// the walking speed, 3 / 5 = 0.6 and 4 / 5 = 0.8.
struct Pace {
    const char* name;
    float speed, minSpeed;
    std::optional<float> difficulty;  // none: no pattern generator on the world
    float walks, animatorSpeed;
};
void PrintTo(const Pace& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in listings

class PatrolPace : public Patrolling, public ::testing::WithParamInterface<Pace> {};

TEST_P(PatrolPace, SpeedFollowsTheDifficultyAndNeverFallsBelowTheMinimum) {
    if (GetParam().difficulty) {
        // Never created, so it builds no tower: only its difficulty is read here.
        Object& world = engine.create("World");
        world.tag = "World";
        world.add<PatternGenerator>().difficulty = *GetParam().difficulty;
    }
    // Reaches 20.5 units to either side, so the longest walk of 4 units never comes near an end
    // and no turn spoils the distance.
    floor(-20, 41);
    Patrol& p = enemy("enemy_walker", 0);
    // Changed after the patrol's first frame, so it must read its speeds as it goes and not just
    // at the start.
    p.speed = GetParam().speed;
    p.minSpeed = GetParam().minSpeed;
    float before = x(p);
    run(50);
    EXPECT_NEAR(x(p) - before, GetParam().walks, 1e-3) << "one second along its own x axis";
    EXPECT_NEAR(p.animator->speed, GetParam().animatorSpeed, 1e-6);
    EXPECT_FALSE(facingLeft(p));
}

INSTANTIATE_TEST_SUITE_P(Rows, PatrolPace,
                         ::testing::Values(Pace{"MinimumOverDifficultyOne", 2, 3, 1.0f, 3, 0.6f},
                                           Pace{"DifficultyTwo", 2, 3, 2.0f, 4, 0.8f},
                                           Pace{"NoGeneratorUsesTheMinimum", 2, 3, std::nullopt, 3, 0.6f},
                                           Pace{"NoGeneratorUsesTheBaseSpeed", 4, 3, std::nullopt, 4, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

class PatrolAtLedgeEnd : public Patrolling, public ::testing::WithParamInterface<bool> {};

TEST_P(PatrolAtLedgeEnd, AWalkerTurnsAFlyerCarriesOn) {
    bool flying = GetParam();
    floor(-2, 5);  // tiles from x = -2.5 to 2.5
    Patrol& p = enemy("enemy_walker", 1);
    p.isFlying = flying;
    run(60);  // 1.2 s at 1.2 u/s: the probe, 0.55 ahead, passes the edge at x = 2.5
    if (flying) {
        EXPECT_FALSE(facingLeft(p));
        // A flyer covers about 1.2 x 1.2 = 1.44 units from x = 1 and ends near 2.44, beyond the
        // point where a walker turns.
        EXPECT_GT(x(p), 2.2f);
    } else {
        EXPECT_TRUE(facingLeft(p));
        EXPECT_FALSE(p.movingRight);
        // The probe passes the edge when the walker is at 2.5 - 0.55 = 1.95, and the time left
        // takes it back from there.
        EXPECT_LT(x(p), 2.0f) << "it turned as its probe left the ledge, and walks back";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PatrolAtLedgeEnd, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Flying" : "Walking"); });

TEST_F(Patrolling, TurnsWhenItsProbeIsInsideAWall) {
    floor(-10, 21);
    wall(2, 1);  // its left face at x = 1.5
    Patrol& p = enemy("enemy_walker", 0);
    // The largest x over all steps is kept, because by the end the walker has turned and is far
    // from its turning point.
    float farthest = x(p);
    for (int i = 0; i < 100; ++i) {
        run(1);
        farthest = std::max(farthest, x(p));
    }
    EXPECT_TRUE(facingLeft(p));
    // The probe meets the wall with the walker at 1.5 - 0.55 = 0.95. One step at 1.2 units a
    // second is 0.024, so the turn falls between the two bounds, 0.9 and 1.0.
    EXPECT_LT(farthest, 1.5f - 0.5f) << "the probe ahead finds the wall before the body reaches it";
    EXPECT_GT(farthest, 1.5f - 0.6f);
}

// Every enemy kind patrols its place for a while: it keeps to it, turns at its ends, and its
// probe never finds the enemy itself (which would turn it every step).
struct Beat {
    const char* templ;
    bool walls;  // a flyer is held by walls, not by ledge ends
};
void PrintTo(const Beat& row, std::ostream* os) { *os << row.templ; }

class EnemyKinds : public Patrolling, public ::testing::WithParamInterface<Beat> {};

TEST_P(EnemyKinds, PatrolTheirPlace) {
    floor(-2, 5);
    // Two walls are stacked on each side, filling the heights from 0.5 to 2.5, so a flyer at 1.5
    // meets them in the middle. Their inner faces are at x = -3 and 3.
    if (GetParam().walls)
        for (float y : {1.0f, 2.0f}) {
            wall(-3.5f, y);
            wall(3.5f, y);
        }
    Patrol& p = enemy(GetParam().templ, 0, GetParam().walls ? 1.5f : 1.0f);
    float lo = x(p), hi = x(p);
    int turns = 0;
    bool wasRight = p.movingRight;
    for (int i = 0; i < 500; ++i) {
        run(1);
        lo = std::min(lo, x(p));
        hi = std::max(hi, x(p));
        // Counts changes of direction from one step to the next, so a turn is seen in the step it
        // happens.
        turns += p.movingRight != wasRight ? 1 : 0;
        wasRight = p.movingRight;
    }
    // At least two turns show that it came to both ends. A probe that found its own enemy would
    // turn it nearly every step and go far beyond the upper bound in 500 steps.
    EXPECT_GE(turns, 2);
    EXPECT_LE(turns, 10) << "10 s on a 5-unit beat";
    // The inner faces of the walls for a flyer, the ends of the floor for the others; the enemy's
    // centre must stay inside.
    float limit = GetParam().walls ? 3.0f : 2.5f;
    EXPECT_GT(lo, -limit);
    EXPECT_LT(hi, limit);
}

INSTANTIATE_TEST_SUITE_P(Rows, EnemyKinds,
                         ::testing::Values(Beat{"enemy_walker", false}, Beat{"enemy_walker_elite", false},
                                           Beat{"enemy_flyer", true}),
                         [](const auto& info) { return std::string(info.param.templ); });

struct Mask {
    const char* name;
    int floorLayer;  // -1: no layer is named "Floor"
    // The layers whose bit is clear in the mask. They are the bits set in the floor layer's
    // number: 8 is 1000 in binary, so layer 3; 11 is 1011, so layers 0, 1 and 3; 0 has none.
    std::vector<int> unseen;
};
void PrintTo(const Mask& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in listings

// Needed on its own because this fixture does not derive from Patrolling, whose step is protected.
constexpr float kStepForMask = 0.02f;

class PatrolMask : public ::testing::Test, public ::testing::WithParamInterface<Mask> {};

TEST_P(PatrolMask, IsTheNotOfTheFloorLayersNumber) {
    registerEngineTypes();
    registerGameTypes();
    GameEngine engine{EngineConfig{VS_SOURCE_ASSETS, {}, 1, true}};
    // The row alone decides whether a "Floor" exists, so the shared naming of layers is not used
    // here.
    if (GetParam().floorLayer >= 0) engine.layers().setName(GetParam().floorLayer, "Floor");
    Object& o = engine.create("Walker");
    Patrol& p = o.add<Patrol>();
    engine.created(o);
    // Opened before the first frame, in which the patrol starts, works out its mask and may warn.
    // The mask is read after that frame.
    LogCapture log;
    engine.frame(kStepForMask);
    for (int layer = 0; layer < 32; ++layer) {
        bool unseen = std::find(GetParam().unseen.begin(), GetParam().unseen.end(), layer) != GetParam().unseen.end();
        // Made unsigned before the shift, because the mask is negative as an int when its top bit
        // is set.
        EXPECT_EQ((static_cast<uint32_t>(p.layerMask) >> layer) & 1u, unseen ? 0u : 1u) << "layer " << layer;
    }
    EXPECT_EQ(log.countStartingWith("warning: Patrol on 'Walker': no physics layer is named \"Floor\""),
              GetParam().floorLayer < 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, PatrolMask,
                         ::testing::Values(Mask{"Eight", 8, {3}}, Mask{"Eleven", 11, {0, 1, 3}}, Mask{"Zero", 0, {}},
                                           Mask{"None", -1, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
