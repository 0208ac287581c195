// The camera rig: following the knight up the tower, the shakes, and the 9:16 letterbox.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "game/camera/CameraControl.h"
#include "game/camera/CameraResolution.h"
#include "game/camera/SmoothFollow2D.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// At damp 10 a frame of this length closes 0.02 * 10 = 0.2 of the distance to the goal, the fifth
// that the expected values below are worked out from.
constexpr float kStep = 0.02f;  // one physics step per frame

// ---- following the knight

// A "Player"-tagged stand-in for the knight and a camera that finds him by his tag.
class FollowRig : public GameFixture {
protected:
    // Tag, position and follow settings are all in place before created() is called for each
    // object, and the player exists before the camera that looks for him.
    void build(float playerY, Vec3 cameraAt, float yOffset, float damp = 10) {
        player = &engine->create("Player stand-in");
        player->tag = "Player";
        player->transform.setPosition({0, playerY, 0});
        engine->created(*player);
        camera = &engine->create("CameraRig");
        camera->transform.setPosition(cameraAt);
        follow = &camera->add<SmoothFollow2D>();
        follow->m_YOffset = yOffset;
        follow->m_DampTime = damp;
        engine->created(*camera);
    }
    // The height of 30 is well away from the knight's in these tests, so a camera that took its y
    // from the store would show up in the expected values.
    Object& makeStore(float x) {
        Object& store = engine->create("Store");
        store.transform.setPosition({x, 30, 0});
        engine->created(store);
        return store;
    }
    void moveTo(float y) { player->transform.setPosition({player->transform.position().x, y, 0}); }
    Vec3 cameraAt() const { return camera->transform.position(); }

    // These point at objects the engine holds and stay null until build() runs, so a test calls
    // build() before anything else here.
    Object* player = nullptr;
    Object* camera = nullptr;
    SmoothFollow2D* follow = nullptr;
};

struct OneFrame {
    const char* name;
    Vec3 camera;
    float playerY, yOffset, dt;
    // Only x and y; the test compares z with the camera's starting depth.
    Vec2 expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the row type.
void PrintTo(const OneFrame& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class FollowOneFrame : public FollowRig, public ::testing::WithParamInterface<OneFrame> {};

TEST_P(FollowOneFrame, EasesTowardsTheGoalOrJumpsOntoIt) {
    const OneFrame& row = GetParam();
    build(row.playerY, row.camera, row.yOffset);
    step(1, row.dt);
    EXPECT_NEAR(cameraAt().x, row.expected.x, 1e-4f);
    EXPECT_NEAR(cameraAt().y, row.expected.y, 1e-4f);
    // Compared exactly: following must not touch the depth at all.
    EXPECT_EQ(cameraAt().z, row.camera.z);
}

// Damp 10 throughout; the goal is (0, knight + offset), and 7 above him while he is below 7.
INSTANTIATE_TEST_SUITE_P(
    Rows, FollowOneFrame,
    ::testing::Values(OneFrame{"WithinTheMarginJumpsOntoTheGoal", {0.05f, 22.05f, -10}, 20, 2, kStep, {0, 22}},
                      OneFrame{"OneUnitAwayMovesAFifth", {1, 23, -10}, 20, 2, kStep, {0.8f, 22.8f}},
                      OneFrame{"EachAxisOnItsOwn", {0.05f, 23, -10}, 20, 2, kStep, {0, 22.8f}},
                      OneFrame{"ALongFrameGoesAllTheWayAndNoFurther", {3, 25, -10}, 20, 2, 0.2f, {0, 22}},
                      OneFrame{"BelowSevenLooksSevenAbove", {0, 4, -10}, 3, 2, 0.2f, {0, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Standing {
    const char* name;
    float playerY, yOffset, expectedY;
};
void PrintTo(const Standing& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class FollowSettles : public FollowRig, public ::testing::WithParamInterface<Standing> {};

// Damp 6 closes 0.12 of the distance per frame, so the starting x of 4 is under 0.05 after about
// 35 frames. From there the camera jumps onto the goal, which is why 300 frames are ample and the
// comparison can be exact.
TEST_P(FollowSettles, OnTheCentreLineAboveAKnightStandingStill) {
    build(GetParam().playerY, {4, 0, -10}, GetParam().yOffset, 6);
    step(300, kStep);
    EXPECT_EQ(cameraAt(), (Vec3{0, GetParam().expectedY, -10}));
}

// The rows at 6.5 and 7 pin the switch between the two offsets: just below seven the goal is 6.5 +
// 7 = 13.5, while at exactly seven the rig's own offset already applies, 7 + 2 = 9.
INSTANTIATE_TEST_SUITE_P(Rows, FollowSettles,
                         ::testing::Values(Standing{"OnTheFloor", 0.5f, 5, 0.5f + 7},
                                           Standing{"JustBelowSeven", 6.5f, 2, 6.5f + 7}, Standing{"AtSeven", 7, 2, 9},
                                           Standing{"HighUp", 30, 5, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowRig, WithoutAnyoneToFollowStaysPut) {
    build(0, {3, 4, -10}, 5);
    player->tag = "Untagged";
    step(20, kStep);
    EXPECT_EQ(cameraAt(), (Vec3{3, 4, -10}));
}

struct Fall {
    const char* name;
    float fallTo;
    bool inStore;
    Vec2 expected;  // one frame of 0.02 s after the fall, from (1, 22)
};
void PrintTo(const Fall& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class FollowFall : public FollowRig, public ::testing::WithParamInterface<Fall> {};

// The goal is compared with the highest point the knight has reached, 20. A fall to 16 puts the
// goal at 18, two below, and the view freezes; a fall to 16.5 puts it at 18.5, and y moves a fifth
// of the way, 22 - 0.2 * 3.5 = 21.3. With a store framed, the goal is x = -9 - 2 = -11 and y = 18,
// so the camera goes to 1 - 0.2 * 12 = -1.4 and 22 - 0.2 * 4 = 21.2.
TEST_P(FollowFall, ALongFallFreezesTheViewUnlessAStoreIsFramed) {
    build(20, {1, 22, -10}, 2);
    step(1, kStep);  // he has been as high as 20
    // The frame above already eased x from 1 to 0.8, so the camera is put back to the start the
    // expected values count from.
    camera->transform.setPosition({1, 22, -10});
    if (GetParam().inStore) {
        follow->off_Target = &makeStore(-9);
        follow->m_XOffset = -2;
    }
    moveTo(GetParam().fallTo);
    step(1, kStep);
    EXPECT_NEAR(cameraAt().x, GetParam().expected.x, 1e-4f);
    EXPECT_NEAR(cameraAt().y, GetParam().expected.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rows, FollowFall,
                         ::testing::Values(Fall{"GoalTwoBelowTheTopFreezes", 16, false, {1, 22}},
                                           Fall{"FurtherDownStaysFrozen", 4, false, {1, 22}},
                                           Fall{"GoalLessThanTwoBelowFollows", 16.5f, false, {0.8f, 21.3f}},
                                           Fall{"AFramedStoreIsFollowed", 16, true, {-1.4f, 21.2f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The goal's x is the store's plus the offset, -9 - 3 = -12, and 0 again once the target is reset.
// Both checks are exact because the camera lands on its goal when it comes close enough. The
// offset is left at -3 on the way back, so it must count only while a store is framed.
TEST_F(FollowRig, SwingsOntoAFramedStoreAndBackToTheCentreLine) {
    build(20, {0, 22, -10}, 2, 6);
    Object& store = makeStore(-9);
    follow->off_Target = &store;
    follow->m_XOffset = -3;  // half the store's width
    step(200, kStep);
    EXPECT_EQ(cameraAt().x, -12.0f);
    follow->off_Target.reset();
    step(200, kStep);
    EXPECT_EQ(cameraAt().x, 0.0f);
}

// ---- shaking

class ShakeRig : public GameFixture {
protected:
    // Neither x nor y is zero, so a shake that ended on the rig's own axis could not pass for one
    // that came home.
    static constexpr Vec3 kRest{2, -1, -10};  // the lens in the rig's coordinates

    // The control is never told the resting place and can only take it from the lens, so the lens
    // is placed before created() and the first frame. The base SetUp comes first because it makes
    // the engine.
    void SetUp() override {
        GameFixture::SetUp();
        rig = &engine->create("CameraRig");
        rig->transform.setPosition({0, 7.5f, 0});
        lens = &engine->create("Lens", rig);
        lens->transform.setLocalPosition(kRest);
        control = &rig->add<CameraControl>();
        control->MainAxis = rig;
        control->ShakeAxis = lens;
        engine->created(*rig);
        step(1, kStep);
    }
    Vec3 lensAt() const { return lens->transform.localPosition(); }
    // Frames until the shake is over (at most `limit`), with the lens after each.
    std::vector<Vec3> runShake(int limit = 500) {
        std::vector<Vec3> seen;
        // The control switches itself off when a shake ends, and that is the signal to stop. The
        // limit turns a shake that never ends into a failed check instead of a hang.
        while (control->enabled && static_cast<int>(seen.size()) < limit) {
            step(1, kStep);
            seen.push_back(lensAt());
        }
        return seen;
    }

    Object* rig = nullptr;
    Object* lens = nullptr;
    CameraControl* control = nullptr;
};

TEST_F(ShakeRig, StartsWithItsFrameUpdateOff) {
    EXPECT_FALSE(control->enabled);
    EXPECT_FALSE(control->shaking());
    EXPECT_EQ(lensAt(), kRest);
}

struct Legs {
    const char* name;
    int shakes;
    int frames;  // one leg per frame at this speed
};
void PrintTo(const Legs& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class ShakeLegs : public ShakeRig, public ::testing::WithParamInterface<Legs> {};

// A speed of 1e5 covers 2000 units in one 0.02 s frame, so every leg ends within its frame and
// frames count legs. The last leg is the way home: four shakes are three random legs and the
// return. Zero shakes still take one frame.
TEST_P(ShakeLegs, RandomLegsInsideTheIntensityThenHome) {
    const float intensity = 0.5f;
    control->Shake(intensity, GetParam().shakes, 1e5f);
    std::vector<Vec3> seen = runShake();
    // Fatal on purpose: each row expects at least one frame, so seen.back() below is never called
    // on an empty list.
    ASSERT_EQ(static_cast<int>(seen.size()), GetParam().frames);
    // The last entry is left out because it is the rest position, whose x of 2 and y of -1 lie
    // outside the intensity. The random legs are measured from the rig's axis, not from rest.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_LE(std::fabs(seen[i].x), intensity) << "leg " << i;
        EXPECT_LE(std::fabs(seen[i].y), intensity) << "leg " << i;
        EXPECT_EQ(seen[i].z, kRest.z) << "leg " << i;
    }
    EXPECT_EQ(seen.back(), kRest);
    EXPECT_FALSE(control->shaking());
}

INSTANTIATE_TEST_SUITE_P(Rows, ShakeLegs,
                         ::testing::Values(Legs{"None", 0, 1}, Legs{"One", 1, 1}, Legs{"Two", 2, 2}, Legs{"AHit", 4, 4},
                                           Legs{"AShot", 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Shake {
    const char* name;
    float intensity;
    int shakes;
    float speed;
};
void PrintTo(const Shake& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class ShakeGlide : public ShakeRig, public ::testing::WithParamInterface<Shake> {};

// The speed is in units per second, so a frame may move the lens by 0.02 * speed: 1.6 units at 80,
// and 0.04 in the slow row, where one leg takes many frames.
TEST_P(ShakeGlide, NeverOutrunsItsSpeedAndEndsExactlyAtRest) {
    const Shake& row = GetParam();
    control->Shake(row.intensity, row.shakes, row.speed);
    Vec3 before = lensAt();
    bool leftRest = false;
    std::vector<Vec3> seen = runShake();
    // runShake also returns when it reaches its limit, so this tells a finished shake from one
    // that was cut off.
    ASSERT_FALSE(control->enabled) << "still shaking after " << seen.size() << " frames";
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_LE((seen[i] - before).length(), kStep * row.speed + 1e-4f) << "frame " << i;
        leftRest = leftRest || !(seen[i] == kRest);
        before = seen[i];
    }
    EXPECT_EQ(seen.back(), kRest);
    // A shake seen for a single frame has only its final position to show, so it is excused from
    // having left rest.
    EXPECT_TRUE(leftRest || seen.size() == 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShakeGlide,
                         ::testing::Values(Shake{"OneLeg", 0.5f, 1, 80}, Shake{"AHit", 0.5f, 4, 80}, Shake{"AShot", 0.05f, 5, 25},
                                           Shake{"Slow", 0.5f, 3, 2}, Shake{"NoIntensity", 0, 3, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two of the four legs are done when the second call comes. It takes three more frames, not five,
// and the lens returns to its original rest, not to where the second shake found it.
TEST_F(ShakeRig, AShakeDuringAShakeStartsTheCountAgain) {
    control->Shake(0.5f, 4, 1e5f);
    step(2, kStep);
    control->Shake(0.5f, 3, 1e5f);
    EXPECT_EQ(runShake().size(), 3u);
    EXPECT_EQ(lensAt(), kRest);
}

// ---- the letterbox

struct Screen {
    const char* name;
    float w, h;
    // Fractions of the screen, from 0 to 1, not pixels.
    Rect viewport;
};

void PrintTo(const Screen& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings
class Letterbox : public ::testing::TestWithParam<Screen> {};

// The side with room to spare is cut and the rest is split evenly into two bars. At 1080 by 2340
// the picture is 1080 * 16 / 9 = 1920 high, so h is 1920 / 2340 = 0.82051 and y is half the
// remainder, 0.08974. At 1536 by 2048 it is 1152 wide, so w is 0.75 and x is 0.125.
TEST_P(Letterbox, ShowsNineBySixteen) {
    Rect r = letterbox(GetParam().w, GetParam().h);
    EXPECT_NEAR(r.x, GetParam().viewport.x, 1e-4f);
    EXPECT_NEAR(r.y, GetParam().viewport.y, 1e-4f);
    EXPECT_NEAR(r.w, GetParam().viewport.w, 1e-4f);
    EXPECT_NEAR(r.h, GetParam().viewport.h, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rows, Letterbox,
                         ::testing::Values(Screen{"Exact", 1080, 1920, {0, 0, 1, 1}},
                                           Screen{"TallPhone", 1080, 2340, {0, 0.08974f, 1, 0.82051f}},
                                           Screen{"Tablet", 1536, 2048, {0.125f, 0, 0.75f, 1}},
                                           Screen{"Desktop", 1920, 1080, {0.341797f, 0, 0.316406f, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

class Resolution : public GameFixture {};

TEST_F(Resolution, ResizingTheWindowRefitsAtTheNextPreCull) {
    Object& lens = engine->create("Lens");
    Camera& camera = lens.add<Camera>();
    lens.add<CameraResolution>();
    engine->created(lens);
    engine->setScreenSize({1080, 2340});
    engine->frame(kStep);
    EXPECT_NEAR(camera.viewport.h, 0.82051f, 1e-4f) << "fitted at start";
    engine->setScreenSize({1536, 2048});
    // No frame is run after the resize, so the new fit can come only from the pre-cull step.
    engine->preCull();
    EXPECT_NEAR(camera.viewport.w, 0.75f, 1e-4f);
    EXPECT_NEAR(camera.viewport.x, 0.125f, 1e-4f);
    // A size of zero has no aspect ratio to fit, so the viewport must still be the tablet's, 0.75
    // wide.
    engine->setScreenSize({0, 0});  // a minimised window keeps the last fit
    engine->preCull();
    EXPECT_NEAR(camera.viewport.w, 0.75f, 1e-4f);
}

}  // namespace
