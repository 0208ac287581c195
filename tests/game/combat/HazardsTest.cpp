// Hazards and clean-up: the fire thrower's flames and rhythm, the clean-up zones that remove what
// falls behind (and end the run of a knight who falls in), and removal on touching a tag.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/combat/DestroyWithTag.h"
#include "game/combat/Destructor.h"
#include "game/combat/FireThrower.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// The constructor of Hazards names layers from 8 upwards in list order, so "Cleanup", at index 6,
// lands on 8 + 6 = 14. Reordering that list means changing this number too.
constexpr int kCleanupLayer = 14;

class Hazards : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;  // one physics step a frame

    // The engine member is already built when this body runs, so its layers can be named here.
    // Types are registered before any test creates or spawns an object.
    Hazards() {
        registerEngineTypes();
        registerGameTypes();
        const char* names[] = {"Floor", "Player", "Projectile", "Enemy", "Hazard", "Stage", "Cleanup"};
        for (int i = 0; i < 7; ++i) engine.layers().setName(8 + i, names[i]);
    }
    // The interval and the flame template are filled in before engine.created announces the
    // object, so the component is complete by then. The returned reference lets a test fire by
    // hand without running a frame.
    FireThrower& thrower(Vec3 at, float time = 2) {
        Object& o = engine.create("Thrower");
        o.transform.setPosition(at);
        FireThrower& t = o.add<FireThrower>();
        t.time = time;
        t.flamePrefab.templ = &engine.module<Assets>().templ("thrower_flame");
        engine.created(o);
        return t;
    }
    // Flames are recognised only by their tag, so a test that counts them must not put anything
    // else tagged "Enemy" in the engine.
    std::vector<Object*> flames() { return engine.findAllWithTag("Enemy"); }
    // The object is announced before it is returned. Tests that add further components afterwards
    // call engine.created on it a second time.
    Object& box(const char* name, Vec3 at, Vec2 size, bool trigger) {
        Object& o = engine.create(name);
        o.transform.setPosition(at);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        engine.created(o);
        return o;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine.frame(kStep);
    }
    double now() { return engine.time().now(); }

    GameEngine engine{EngineConfig{VS_SOURCE_ASSETS, {}, 1, true}};
};

// ---- the fire thrower

struct Throw {
    const char* name;
    Vec3 thrower;
    Vec3 flame;
    Vec3 scale;
    Vec2 velocity;
};
void PrintTo(const Throw& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in listings

class FireThrowerFlame : public Hazards, public ::testing::WithParamInterface<Throw> {};

TEST_P(FireThrowerFlame, StartsTwoUnitsOutsideAndCrossesTowardsTheMiddle) {
    // Firing by hand with no frame run keeps the thrower's own first shot out of the count and
    // leaves the flame at its starting place and speed, so exact comparison works.
    thrower(GetParam().thrower).GenerateFlame();
    std::vector<Object*> made = flames();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->transform.position(), GetParam().flame);
    EXPECT_EQ(made[0]->transform.localScale(), GetParam().scale);
    EXPECT_EQ(made[0]->transform.localEuler(), (Vec3{0, 0, 0}));
    EXPECT_EQ(made[0]->get<RigidBody>()->velocity(), GetParam().velocity);
}

// A thrower at x = -5 starts its flame at -7, moving at +3; one at x = 5 starts it at 7, moving at
// -3. The row at x = 0 pins the boundary: it takes the right-hand side and starts at 2. The
// mirrored scale has z = 0, unlike the others.
INSTANTIATE_TEST_SUITE_P(Rows, FireThrowerFlame,
                         ::testing::Values(Throw{"LeftMirrored", {-5, 10, 0}, {-7, 10, 0}, {-1, 1, 0}, {3, 0}},
                                           Throw{"MiddleCountsAsRight", {0, 4, 0}, {2, 4, 0}, {1, 1, 1}, {-3, 0}},
                                           Throw{"Right", {5, 10, 0}, {7, 10, 0}, {1, 1, 1}, {-3, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a 2 s interval the shots fall at about 0.02, 2.02 and 4.02 s. Stopping at 4.3 s leaves room
// after the third and stays well short of a fourth at 6.02.
TEST_F(Hazards, ThrowerFiresAtOnceThenEveryInterval) {
    thrower({-5, 10, 0}, 2);
    std::vector<double> fired;
    size_t seen = 0;
    for (int i = 0; i < 215; ++i) {  // 4.3 s
        run(1);
        // Each flame beyond those already seen is stamped with the current time. This counts on
        // flames staying in the engine, since a removed one would hide a later shot from the
        // comparison.
        for (; seen < flames().size(); ++seen) fired.push_back(now());
    }
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NEAR(fired[0], kStep, 1e-6) << "at its first frame";
    EXPECT_NEAR(fired[1] - fired[0], 2, 1e-4);
    EXPECT_NEAR(fired[2] - fired[0], 4, 1e-4);
    for (Object* f : flames()) {
        EXPECT_EQ(f->transform.localScale(), (Vec3{-1, 1, 0}));
        EXPECT_EQ(f->get<RigidBody>()->velocity(), (Vec2{3, 0}));
        // Only the height is compared, because x depends on how long each flame has been flying. A
        // flame pulled down by gravity would fail here.
        EXPECT_FLOAT_EQ(f->transform.position().y, 10);
    }
}

// ---- clean-up zones

class CleanupZone : public Hazards, public ::testing::WithParamInterface<const char*> {};

TEST_P(CleanupZone, RemovesWhatEntersIt) {
    Object& zone = box("Zone", {40, 40, 0}, {4, 4}, true);
    zone.layer = kCleanupLayer;
    zone.add<Destructor>();
    // The Destructor was added after box had already announced the zone, hence the second call.
    engine.created(zone);
    // An ObjectRef tests false once its object is gone, so the check below never reads through a
    // dead pointer.
    ObjectRef thing(engine.spawn(GetParam(), {40, 40, 0}));
    run(2);
    EXPECT_FALSE(thing);
    EXPECT_TRUE(engine.find("Zone")) << "the zone stays";
}

INSTANTIATE_TEST_SUITE_P(Rows, CleanupZone,
                         ::testing::Values("enemy_walker", "enemy_flyer", "ground", "projectile", "thrower_flame"),
                         [](const auto& info) { return std::string(info.param); });

class CleanupZoneRun : public GameFixture {};

// A defeat by hits first sets inLosingScreen and reaches lost only after a wait. A clean-up zone
// must reach lost directly, and unlike other things that enter it, the knight has to stay in the
// scene.
TEST_F(CleanupZoneRun, TheKnightFallingInLosesAtOnce) {
    startRun();
    settle();
    Object& pit = engine->create("Pit");
    pit.layer = kCleanupLayer;
    pit.transform.setPosition(knightAt());
    pit.add<BoxCollider>().isTrigger = true;
    pit.get<BoxCollider>()->size = {3, 3};
    pit.add<Destructor>();
    engine->created(pit);
    for (int i = 0; i < 3 && !bullet().lost; ++i) step();  // one physics step reports the contact
    EXPECT_TRUE(bullet().lost);
    EXPECT_TRUE(shown("LoseScreen"));
    EXPECT_FALSE(controller().inLosingScreen) << "no frozen pause before the lose screen";
    EXPECT_TRUE(engine->find("Knight")) << "the knight is not removed";
}

// ---- removal on touching a tag

// When the objects it sits on began touching others.
struct ContactTimes : Component {
    std::vector<double> at;
    // Storing the engine's time when the contact is reported lets the delay be measured from the
    // event itself, not from when the objects were placed.
    void onTriggerEnter(Collider&) override { at.push_back(engine().time().now()); }
};

// The removal is due 0.5 s after the first contact. Ending that contact must not cancel it, and
// the second contact must not restart it, which would put it off to roughly 0.8 s.
TEST_F(Hazards, DestroyWithTagGoesAfterItsDelayWhateverTheContactDoesMeanwhile) {
    Object& crate = box("Crate", {0, 0, 0}, {1, 1}, true);
    auto& removal = crate.add<DestroyWithTag>();
    removal.tag = "Lava";
    removal.after = 0.5f;
    auto& contacts = crate.add<ContactTimes>();
    engine.created(crate);
    ObjectRef crateRef(&crate);
    Object& lava = box("Lava", {0, 0, 0}, {1, 1}, false);
    lava.tag = "Lava";

    run(1);
    ASSERT_EQ(contacts.at.size(), 1u);
    double touched = contacts.at[0];
    lava.transform.setPosition({10, 0, 0});  // the contact ends
    run(15);
    lava.transform.setPosition({0, 0, 0});  // and a second one begins, 0.3 s after the first
    run(1);
    ASSERT_EQ(contacts.at.size(), 2u);
    // Runs up to the last frame before the removal. If now() is touched + 0.32, then 0.16 / 0.02
    // gives 8 frames. Rounding matters because the quotient may come out just under 8, and a plain
    // cast would lose a frame.
    run(static_cast<int>(std::lround((touched + 0.48 - now()) / kStep)));
    EXPECT_TRUE(crateRef) << "0.48 s after the first contact";
    run(1);
    EXPECT_NEAR(now(), touched + 0.5, 1e-6);
    EXPECT_FALSE(crateRef) << "0.5 s after the first contact";
}

TEST_F(Hazards, DestroyWithTagIgnoresOtherTags) {
    Object& crate = box("Crate", {0, 0, 0}, {1, 1}, true);
    crate.add<DestroyWithTag>().tag = "Lava";
    engine.created(crate);
    ObjectRef crateRef(&crate);
    // The tag is set after the box is announced but before any frame runs, so the first physics
    // step already meets it as "Water".
    box("Water", {0, 0, 0}, {1, 1}, false).tag = "Water";
    run(10);
    EXPECT_TRUE(crateRef);
}

}  // namespace
