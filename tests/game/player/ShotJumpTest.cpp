// The knight's shot-jump: when a held control fires, which way it throws him, what it spawns.
#include <algorithm>
#include <ostream>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game/camera/CameraControl.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

constexpr float kGravity = -9.81f;  // the gameplay scene's

// The shot timer's own arithmetic: frames of max(t - dt, 0) until it reads exactly 0. The
// frame after that one fires again, so this is the gap between shots of a held control.
constexpr int framesToRunDown(float period, float dt) {
    int frames = 0;
    for (float t = period; t > 0; ++frames) t = std::max(t - dt, 0.0f);
    return std::max(frames, 1);
}

std::vector<Object*> projectiles(Engine& engine) { return engine.findAllWithTag("Projectile"); }

// ---- a held control

struct Cadence {
    const char* name;
    float period;
    int gap;  // frames from one shot to the next
};
void PrintTo(const Cadence& c, std::ostream* os) { *os << c.name; }  // names, not bytes, in test listings

// The rows' gaps, checked against float arithmetic: 5/60 s is not 5 frames, it leaves a crumb
// after five and needs a sixth.
static_assert(framesToRunDown(5.0f / 60.0f, 1.0f / 60.0f) == 6);
static_assert(framesToRunDown(4.5f / 60.0f, 1.0f / 60.0f) == 5);
static_assert(framesToRunDown(1.0f / 60.0f, 1.0f / 60.0f) == 1);
static_assert(framesToRunDown(0.28f, 1.0f / 60.0f) == 17);

class ShotCadence : public GameFixture, public ::testing::WithParamInterface<Cadence> {};

TEST_P(ShotCadence, HeldControlFiresAtOnceAndAgainTheFrameAfterTheTimerReachesZero) {
    startRun();
    settle();
    controller().shotPeriod = GetParam().period;
    hold("right");
    std::vector<int> shots;
    int before = bullet().bullets;
    int gap = GetParam().gap;
    for (int frame = 0; frame <= 3 * gap; ++frame) {
        step();
        if (bullet().bullets != before) {
            EXPECT_EQ(bullet().bullets, before - 1) << "frame " << frame;
            shots.push_back(frame);
        }
        before = bullet().bullets;
    }
    EXPECT_EQ(shots, (std::vector<int>{0, gap, 2 * gap, 3 * gap}));
}

INSTANTIATE_TEST_SUITE_P(Rows, ShotCadence,
                         ::testing::Values(Cadence{"NoPeriod", 0.0f, 1},
                                           // runs down within the frame of the shot itself
                                           Cadence{"OneFrame", 1.0f / 60.0f, 1}, Cadence{"JustUnderFiveFrames", 4.5f / 60.0f, 5},
                                           Cadence{"FiveSixtieths", 5.0f / 60.0f, 6}, Cadence{"Scene", 0.28f, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the direction of the throw

struct Held {
    const char* name;
    bool left, right;
    float sideways;  // m/s after the shot's step
};
void PrintTo(const Held& c, std::ostream* os) { *os << c.name; }

class ShotDirection : public GameFixture, public ::testing::WithParamInterface<Held> {};

TEST_P(ShotDirection, ThrowsTowardsTheHeldSideWithABangAndLeftWinsWhenBothAreHeld) {
    startRun();
    settle();
    if (GetParam().left) hold("left");
    if (GetParam().right) hold("right");
    step();
    ASSERT_EQ(bullet().bullets, 9);
    EXPECT_TRUE(controller().cameraControl->shaking());
    AudioSource& source = *knight().get<AudioSource>();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.clip.name(), "shot");  // the knight template's jump sound
    step(3);                                // one physics step at least, and nothing pushes him sideways in the air
    EXPECT_NEAR(body().velocity().x, GetParam().sideways, 1e-4);
    EXPECT_GT(body().velocity().y, 0);
    EXPECT_EQ(controller().m_FacingRight, GetParam().sideways > 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShotDirection,
                         ::testing::Values(Held{"Left", true, false, -4}, Held{"Right", false, true, 4},
                                           Held{"Both", true, true, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the force

class ShotJump : public GameFixture {};

TEST_F(ShotJump, AShotClearsTheVelocityBeforeItsForce) {
    startRun();
    // High in the shaft and falling fast, stepped one physics step per frame.
    knight().transform.setPosition({0, 8, 0});
    body().setVelocity({3, -20});
    hold("right");
    step(1, Time::kStep);
    ASSERT_EQ(bullet().bullets, 9);
    ASSERT_GT(knightAt().y, 6) << "still in the air";
    step(1, Time::kStep);
    // One step of the force from standing still: Δv = F / m × step, and gravity's share.
    float force = controller().m_JumpForce;
    EXPECT_NEAR(body().velocity().x, 0.5f * force * Time::kStep, 1e-4);
    EXPECT_NEAR(body().velocity().y, force * Time::kStep + kGravity * Time::kStep, 1e-4);
}

// ---- the landing

// A landing slides him no further than v² / (2 × groundBrake), so he stays on a ledge; in the air
// nothing slows him, and a shot fired standing still throws him its whole sideways force.
TEST_F(ShotJump, ALandingStopsWithinTheBrakesDistanceAndTheAirKeepsItsSpeed) {
    startRun();
    clearEnemies();
    settle();
    const float brake = controller().groundBrake;
    ASSERT_GT(brake, 0) << "the knight's template brakes his landings";
    const float standing = knightAt().y;
    for (float speed : {2.0f, 4.0f, 6.0f}) {
        SCOPED_TRACE(speed);
        knight().transform.setPosition({-3, standing, 0});
        body().setVelocity({speed, 0});
        step(30);
        ASSERT_TRUE(controller().m_Grounded);
        EXPECT_NEAR(body().velocity().x, 0, 0.05) << "at rest";
        const float slid = knightAt().x + 3;
        EXPECT_GT(slid, 0);
        EXPECT_LE(slid, speed * speed / (2 * brake) + speed * Time::kStep) << "within a step of the brake's distance";
    }
    knight().transform.setPosition({-3, 8, 0});
    body().setVelocity({3, 0});
    step(3);
    EXPECT_FLOAT_EQ(body().velocity().x, 3) << "no brake in the air";
    knight().transform.setPosition({0, standing, 0});
    body().setVelocity({0, 0});
    settle();
    hold("right");
    step(2);
    EXPECT_NEAR(body().velocity().x, 0.5f * controller().m_JumpForce * Time::kStep, 1e-4) << "a grounded shot leaves unbraked";
}

// ---- taps the gun refuses

// A tap is refused when it ends without a shot: the timer was still running, or the gun is empty
// (which the press already tells). A tap that fires is not refused, however long it is held.
TEST_F(ShotJump, ATapThatEndsWithoutAShotIsRefusedAndAnEmptyGunSaysSoAtThePress) {
    startRun();
    clearEnemies();
    settle();
    int refused = 0, empty = 0;
    controller().OnRefusedTap.add([&] { ++refused; });
    controller().OnEmptyTap.add([&] { ++empty; });
    auto tap = [&](int frames) {
        hold("right");
        step(frames);
        letGo("right");
        step();
    };
    tap(3);
    EXPECT_EQ(refused, 0) << "the first tap fires";
    tap(3);
    EXPECT_EQ(refused, 1) << "the timer was still running for all of it";
    step(30);
    tap(40);
    EXPECT_EQ(refused, 1) << "held past the timer: it fired";
    bullet().bullets = 0;
    step(30);
    hold("left");
    step();
    EXPECT_EQ(empty, 1) << "told at the press";
    letGo("left");
    step();
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(empty, 1);
}

// ---- the projectiles

struct Spread {
    int projectiles;
    std::vector<float> offsets;  // from the knight, in spawn order
};
void PrintTo(const Spread& c, std::ostream* os) { *os << c.projectiles << " projectiles"; }

class ProjectileSpread : public GameFixture, public ::testing::WithParamInterface<Spread> {};

TEST_P(ProjectileSpread, SpawnAtTheirOffsetsAndArePushedDown) {
    startRun();
    settle(Time::kStep);
    bullet().numberOfProjectiles = GetParam().projectiles;
    controller().shootFlame = false;
    hold("right");
    step(1, Time::kStep);
    letGo("right");
    ASSERT_EQ(bullet().bullets, 9) << "a shot costs one bullet whatever it spawns";
    Vec3 at = knightAt();
    std::vector<Object*> shots = projectiles(*engine);
    std::vector<float> offsets;
    for (Object* shot : shots) {
        offsets.push_back(shot->transform.position().x - at.x);
        EXPECT_FLOAT_EQ(shot->transform.position().y, at.y);
    }
    ASSERT_EQ(offsets.size(), GetParam().offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], GetParam().offsets[i], 1e-5) << i;

    step(1, Time::kStep);
    for (Object* shot : projectiles(*engine)) {
        RigidBody& rb = *shot->get<RigidBody>();
        EXPECT_NEAR(rb.velocity().x, 0, 1e-5);
        EXPECT_NEAR(rb.velocity().y, -200 / rb.mass * Time::kStep + kGravity * Time::kStep, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ProjectileSpread,
                         ::testing::Values(Spread{0, {}}, Spread{1, {0}}, Spread{2, {-1, 0}}, Spread{3, {-1, 0, 1}},
                                           Spread{4, {-2, 0, 2, 4}}, Spread{5, {-2, 0, 2, 4, 6}}),
                         [](const auto& info) { return std::to_string(info.param.projectiles); });

struct Chain {
    int bulletChain;
    int framesAlive;  // whole frames after the shot's own frame; 0.405 s per link at 1/60 s
};
void PrintTo(const Chain& c, std::ostream* os) { *os << "bulletChain " << c.bulletChain; }

class ProjectileLife : public GameFixture, public ::testing::WithParamInterface<Chain> {};

TEST_P(ProjectileLife, LastsBulletChainLinksOf0405Seconds) {
    startRun();
    settle();
    clearEnemies();
    object("Cleanup").setActive(false);  // long-lived pellets would fall into it below the floor
    controller().bulletChain = GetParam().bulletChain;
    hold("right");
    step();
    letGo("right");
    for (int frame = 0; frame < GetParam().framesAlive; ++frame) {
        ASSERT_EQ(projectiles(*engine).size(), 3u) << "after " << frame << " frames";
        step();
    }
    EXPECT_TRUE(projectiles(*engine).empty()) << "after " << GetParam().framesAlive << " frames";
}

// 0.405 s is 24.3 frames: alive after 24, gone with the 25th.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectileLife, ::testing::Values(Chain{0, 0}, Chain{1, 25}, Chain{2, 49}),
                         [](const auto& info) { return "Chain" + std::to_string(info.param.bulletChain); });

// ---- the flame

struct FlameCase {
    const char* name;
    const char* control;
    float side;  // where it starts, from the knight
    float scaleX;
    float speed;
    float flameOffset = 0.4f;  // the knight template's values, unless a row retunes them
    float flameSpeed = 8;
};
void PrintTo(const FlameCase& c, std::ostream* os) { *os << c.name; }

class ShotFlame : public GameFixture, public ::testing::WithParamInterface<FlameCase> {};

TEST_P(ShotFlame, StartsOppositeTheShotAndFliesWithIt) {
    startRun();
    settle();
    controller().shootFlame = true;
    controller().flameOffset = GetParam().flameOffset;
    controller().flameSpeed = GetParam().flameSpeed;
    hold(GetParam().control);
    step();
    Vec3 at = knightAt();
    Object& flame = object("Flame");
    EXPECT_NEAR(flame.transform.position().x - at.x, GetParam().side, 1e-5);
    EXPECT_FLOAT_EQ(flame.transform.position().y, at.y);
    EXPECT_FLOAT_EQ(flame.transform.position().z, 0);
    EXPECT_FLOAT_EQ(flame.transform.localScale().x, GetParam().scaleX);
    Vec2 v = flame.get<RigidBody>()->velocity();
    EXPECT_FLOAT_EQ(v.x, GetParam().speed);
    EXPECT_FLOAT_EQ(v.y, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShotFlame,
                         ::testing::Values(FlameCase{"Right", "right", -0.4f, -1, 8}, FlameCase{"Left", "left", 0.4f, 1, -8},
                                           FlameCase{"RightRetuned", "right", -1.5f, -1, 3, 1.5f, 3},
                                           FlameCase{"LeftRetuned", "left", 1.5f, 1, -3, 1.5f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
