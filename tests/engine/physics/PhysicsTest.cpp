// Bodies, forces, frozen axes, trigger events for every body type, masked queries, rays that
// start inside a collider, scaled and mirrored colliders, drawing between steps, determinism.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/LogCapture.h"

using namespace vs;

namespace {

// The tests take one engine frame of this length as one physics step, so 50 frames are one second
// and 150 are three.
constexpr float kStep = 0.02f;

// Counts the trigger events an object hears, by the other object's name.
struct TriggerLog : Component {
    // Kept in the order the events came, repeats included: a second visit by the same object adds
    // its name again, so the list also counts visits.
    std::vector<std::string> heard;
    // Stores a copy of the name, which stays readable after the other object is destroyed.
    void onTriggerEnter(Collider& other) override { heard.push_back(other.object().name); }
};

// Its text has to turn up in the log line that the engine writes for the failed handler.
struct ThrowsOnTrigger : Component {
    void onTriggerEnter(Collider&) override { throw std::runtime_error("the coin jammed"); }
};

// Tests fill this by position, so the order of the fields matters: {std::nullopt, true, 1, 3} is a
// trigger with no RigidBody on layer 3.
struct BodySpec {
    std::optional<BodyType> type;  // none: no RigidBody, a fixed collider
    bool trigger = false;
    // Reaches the object only when there is a type, since finish() sets it on the RigidBody.
    float mass = 1;
    // A layer number, not a mask: the queries select layer 3 with 1u << 3.
    int layer = 0;
};

// GoogleTest builds a new fixture for each test, so bodies never carry over between tests. Tests
// that loop over cases either build a local engine for each case or destroy what the last case
// made.
class PhysicsTest : public ::testing::Test {
protected:
    FullEngine engine{EngineConfig{{}, {}, 1, true}};
    Physics& physics() { return engine.module<Physics>(); }

    Object& box(const std::string& name, Vec2 at, Vec2 size, BodySpec spec = {}) {
        return shaped<BoxCollider>(name, at, spec, [&](BoxCollider& c) { c.size = size; });
    }
    Object& circle(const std::string& name, Vec2 at, float radius, BodySpec spec = {}) {
        return shaped<CircleCollider>(name, at, spec, [&](CircleCollider& c) { c.radius = radius; });
    }
    // Position, layer, size and trigger flag are all set before finish() hands the object to the
    // engine, so the engine first meets it complete. The size callback is what lets boxes and
    // circles share this path.
    template <class Shape, class SizeIt>
    Object& shaped(const std::string& name, Vec2 at, const BodySpec& spec, SizeIt size) {
        Object& o = engine.create(name);
        o.transform.setPosition({at.x, at.y, 0});
        o.layer = spec.layer;
        auto& c = o.add<Shape>();
        size(c);
        c.isTrigger = spec.trigger;
        finish(o, spec);
        return o;
    }
    // Adds the RigidBody, if one is wanted, and the log, then calls engine.created() last, so that
    // the collider, body and log are all on the object by then.
    void finish(Object& o, const BodySpec& spec) {
        if (spec.type) {
            auto& rb = o.add<RigidBody>();
            rb.bodyType = *spec.type;
            rb.mass = spec.mass;
        }
        o.add<TriggerLog>();
        engine.created(o);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine.frame(kStep);
    }
    // The object must carry a TriggerLog, as everything made by box() and circle() does; the
    // pointer is used without a check.
    static std::vector<std::string> heard(Object& o) { return o.get<TriggerLog>()->heard; }
    static Vec2 at(Object& o) { return o.transform.position().xy(); }
};

// ---- bodies

TEST_F(PhysicsTest, FallingBodiesComeToRestOnAStaticFloor) {
    // The floor spans x -10 to 10, and the three bodies fall at x -3, 0 and 3, too far apart to
    // touch each other.
    box("Floor", {0, 0}, {20, 1});
    Object& light = box("Crate", {-3, 4}, {1, 1}, {BodyType::Dynamic});
    // Fifty times as heavy and dropped from the greatest height, it must still come to rest at the
    // same level as the others.
    Object& heavy = box("Anvil", {0, 9}, {1, 1}, {BodyType::Dynamic, false, 50});
    Object& ball = circle("Ball", {3, 6}, 0.5f, {BodyType::Dynamic});
    run(150);
    for (Object* o : {&light, &heavy, &ball}) {
        SCOPED_TRACE(o->name);
        // A centre half a unit above 0.5 gives 1. The tolerance leaves room for the small gap or
        // overlap Box2D allows between resting shapes.
        EXPECT_NEAR(at(*o).y, 1.0f, 0.03f);  // the floor's top is at 0.5, every body is 1 tall
        EXPECT_LT(o->get<RigidBody>()->velocity().length(), 0.01f);
    }
}

TEST_F(PhysicsTest, AForceOverOneStepAddsForceOverMassTimesStepPlusGravity) {
    // The mass 2 case has an area of 6. Its speed must be 200 / 2 * 0.02 = 2; a mass taken from
    // the area would give about 0.67.
    struct Case {
        const char* name;
        float mass;
        Vec2 size;
        bool forceBeforeCreation;
    };
    for (const Case& c : {Case{"unit box", 1, {1, 1}, false}, Case{"mass is not area", 2, {3, 2}, false},
                          Case{"force kept until the body exists", 1, {1, 1}, true}}) {
        SCOPED_TRACE(c.name);
        FullEngine local{EngineConfig{{}, {}, 1, true}};
        Object& o = local.create("Knight");
        o.add<BoxCollider>().size = c.size;
        auto& rb = o.add<RigidBody>();
        rb.mass = c.mass;
        // There is no call to created() yet at this point, so the force has to be held until the
        // body exists and then act in the first step, just as in the other cases.
        if (c.forceBeforeCreation) rb.addForce({200, 400});
        local.created(o);
        if (!c.forceBeforeCreation) rb.addForce({200, 400});
        local.frame(kStep);
        // Gravity is read from the module, so the expected value follows whatever the engine is
        // set to.
        float g = local.module<Physics>().gravity().y;
        // For mass 1 this is 200 * 0.02 = 4 across, and 400 * 0.02 = 8 upwards before gravity's
        // share for one step is added.
        EXPECT_NEAR(rb.velocity().x, 200 / c.mass * kStep, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, 400 / c.mass * kStep + g * kStep, 1e-4f);
        local.frame(kStep);  // the force lasted one step only
        // Only x is checked again, since gravity goes on changing y. A force that was still acting
        // would have doubled x from 4 to 8.
        EXPECT_NEAR(rb.velocity().x, 200 / c.mass * kStep, 1e-4f);
    }
}

TEST_F(PhysicsTest, FrozenAxesKeepTheirPositionAndLoseTheirVelocity) {
    struct Case {
        bool freezeX, freezeY;
    };
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.freezeX) + std::to_string(c.freezeY));
        // Every case starts from (0, 10), and the two flags in the name tell the objects apart, as
        // in Knight10 for x frozen and y free.
        Object& o = box("Knight" + std::to_string(c.freezeX) + std::to_string(c.freezeY), {0, 10}, {1, 1}, {BodyType::Dynamic});
        auto& rb = *o.get<RigidBody>();
        rb.setConstraints({c.freezeX, c.freezeY, true});
        // Velocity is given on both axes after the constraints are set, so the frozen axis has
        // something to lose.
        rb.setVelocity({3, 2});
        run(50);
        Vec2 p = at(o);
        Vec2 v = rb.velocity();
        if (c.freezeX) {
            // Exact equality is meant here: a frozen axis may not drift even by a rounding error.
            EXPECT_EQ(p.x, 0.0f);
            EXPECT_EQ(v.x, 0.0f);
        } else {
            // One second at 3 units a second takes a free x well past 1.
            EXPECT_GT(p.x, 1.0f);
        }
        if (c.freezeY) {
            EXPECT_EQ(p.y, 10.0f);
            EXPECT_EQ(v.y, 0.0f);
        } else {
            // The body starts upwards at 2 units a second, and gravity must still have pulled it
            // more than a unit below its start by the end of the second.
            EXPECT_LT(p.y, 9.0f);
        }
        // The frame after destroy() lets the old body go before the next case puts its own in the
        // same place.
        engine.destroy(&o);
        run(1);
    }
}

// A body at rest sleeps (Box2D leaves it out of the step), and whatever code does to it or to
// what it rests on wakes it just as if it had never slept.
TEST_F(PhysicsTest, ARestingBodySleepsAndWakesForWhatCodeDoesAroundIt) {
    // Each case acts on a sleeping crate and then says what height proves that it woke.
    struct Case {
        const char* name;
        std::function<void(Engine&, Object& floor, Object& crate)> act;
        std::function<bool(float y)> moved;  // its height after a second, from 1 at rest
    };
    // A crate that slept on would still be at y 1, or at y 30 after the teleport. Every height
    // test here fails for those values, so it passes only if the body moved.
    const std::vector<Case> cases = {
        {"the floor destroyed", [](Engine& e, Object& floor, Object&) { e.destroy(&floor); }, [](float y) { return y < 0; }},
        {"the floor moved away",
         [](Engine&, Object& floor, Object&) {
             floor.transform.setPosition({50, 0, 0});
         },
         [](float y) { return y < 0; }},
        {"the floor hidden", [](Engine&, Object& floor, Object&) { floor.setActive(false); }, [](float y) { return y < 0; }},
        {"teleported into the air",
         [](Engine&, Object&, Object& crate) {
             crate.transform.setPosition({0, 30, 0});
         },
         [](float y) { return y < 29; }},
        {"gravity turned over", [](Engine&, Object&, Object& crate) { crate.get<RigidBody>()->gravityScale = -1; },
         [](float y) { return y > 2; }},
        {"a wall built where it rests",
         [](Engine& e, Object&, Object&) {
             // The wall spans y 0.3 to 1.3 and the crate y 0.5 to 1.5, so they overlap at once.
             // Pushed out on top, the crate would rest near 1.8, well over the 1.2 asked for.
             Object& wall = e.create("Wall");
             wall.transform.setPosition({0, 0.8f, 0});
             wall.add<BoxCollider>().size = {1, 1};
             e.created(wall);
         },
         [](float y) { return y > 1.2f; }},
        {"let go after the floor went",
         [](Engine& e, Object& floor, Object& crate) {
             // With both axes frozen the crate stays up when the floor goes, so here it is the
             // release, not the loss of the floor, that has to wake it.
             crate.get<RigidBody>()->setConstraints({true, true, true});
             e.destroy(&floor);
             for (int i = 0; i < 100; ++i) e.frame(kStep);  // held in the air long enough to sleep again
             crate.get<RigidBody>()->setConstraints({false, false, true});
         },
         [](float y) { return y < 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullEngine local{EngineConfig{{}, {}, 1, true}};
        Object& floor = local.create("Floor");
        floor.add<BoxCollider>().size = {20, 1};
        local.created(floor);
        Object& crate = local.create("Crate");
        crate.transform.setPosition({0, 1.5f, 0});
        crate.add<BoxCollider>();
        crate.add<RigidBody>();
        local.created(crate);
        // Box2D lets a body sleep only after it has been still for a while, so the three seconds
        // cover both the fall from 1.5 and that wait.
        for (int i = 0; i < 150; ++i) local.frame(kStep);
        // Walks Box2D's own body list and looks at dynamic bodies only, as the floor does not
        // count. If the crate were still awake, the case would pass without testing any waking,
        // hence the assert.
        bool anyAwake = false;
        for (b2Body* b = local.module<Physics>().world().GetBodyList(); b; b = b->GetNext())
            anyAwake = anyAwake || (b->GetType() == b2_dynamicBody && b->IsAwake());
        ASSERT_FALSE(anyAwake) << "at rest for three seconds, the crate sleeps";
        ASSERT_NEAR(at(crate).y, 1.0f, 0.03f);
        c.act(local, floor, crate);
        for (int i = 0; i < 50; ++i) local.frame(kStep);
        EXPECT_TRUE(c.moved(at(crate).y)) << "it stayed at " << at(crate).y;
    }
}

// The fields are plain members, so the physics has to notice changed values by itself when the
// next step comes.
TEST_F(PhysicsTest, FieldsSetOnALiveStaticBodyTakeEffectAtTheNextStep) {
    Object& floating = box("Floating", {0, 5}, {1, 1}, {BodyType::Static});
    Object& falling = box("Falling", {5, 5}, {1, 1}, {BodyType::Static});
    Object& gate = box("Gate", {10, 0}, {1, 1}, {BodyType::Static});
    Object& visitor = box("Visitor", {20, 0}, {0.5f, 0.5f}, {BodyType::Kinematic});
    // One step with everything static makes the bodies live before any field changes.
    run(1);
    // Set while static, where it moves nothing: it still holds once the body moves.
    floating.get<RigidBody>()->gravityScale = 0;
    run(1);
    floating.get<RigidBody>()->bodyType = BodyType::Dynamic;
    falling.get<RigidBody>()->bodyType = BodyType::Dynamic;
    gate.get<BoxCollider>()->isTrigger = true;
    // The visitor now spans x 10.25 to 10.75 and the gate x 9.5 to 10.5, so they overlap, in the
    // same step that makes the gate a trigger.
    visitor.transform.setPosition({10.5f, 0, 0});
    run(10);
    // Weightless since before it became dynamic, it must not have moved at all, while its
    // neighbour without that setting falls.
    EXPECT_EQ(at(floating).y, 5);
    EXPECT_LT(at(falling).y, 4.9f);
    EXPECT_EQ(heard(gate), std::vector<std::string>{"Visitor"});
    EXPECT_EQ(heard(visitor), std::vector<std::string>{"Gate"});
}

TEST_F(PhysicsTest, AColliderOnAScaledMirroredChildSitsAtItsWorldTransform) {
    Object& parent = engine.create("Enemy");
    parent.transform.setPosition({10, 0, 0});
    parent.transform.setLocalScale({2, 2, 1});
    parent.transform.setLocalEuler({0, 180, 0});  // turned round: local +x points to world -x
    Object& child = engine.create("Claw", &parent);
    // Local x 1 times the parent's scale of 2, turned round, is -2, which puts the child at world
    // x 10 - 2 = 8.
    child.transform.setLocalPosition({1, 0, 0});
    auto& c = child.add<BoxCollider>();
    c.size = {1, 1};
    // Scaled by 2, the offset is 1 each way; x is mirrored and y is not, so the box's centre lies
    // at (7, 1).
    c.offset = {0.5f, 0.5f};
    engine.created(parent);
    // The child is at world x 8; its offset box, twice as large and mirrored, spans x 6..8, y 0..2.
    ASSERT_EQ(at(child), (Vec2{8, 0}));
    // One ray from each side pins both vertical edges: x 6 is 6 away from 0, and x 8 is 12 away
    // from 20. The second ray runs at y 1.9, just under the top.
    auto fromLeft = physics().raycast({0, 1}, {1, 0}, 20, ~0u);
    auto fromRight = physics().raycast({20, 1.9f}, {-1, 0}, 20, ~0u);
    ASSERT_TRUE(fromLeft && fromRight);
    EXPECT_EQ(fromLeft->collider, &c);
    EXPECT_NEAR(fromLeft->distance, 6, 1e-4f);
    EXPECT_NEAR(fromRight->distance, 12, 1e-4f);
    // The circle reaches down to 1.95, just inside the top edge at 2. At a centre of 2.15 it only
    // reaches 2.05 and misses.
    EXPECT_EQ(physics().overlapCircle({7, 2.05f}, 0.1f, ~0u).size(), 1u);
    EXPECT_TRUE(physics().overlapCircle({7, 2.15f}, 0.1f, ~0u).empty());
    // A box that ignored the offset in y would span -1 to 1 and be found here.
    EXPECT_TRUE(physics().overlapCircle({7, -1}, 0.1f, ~0u).empty());
    // Code moves the parent: the child's body follows.
    parent.transform.setPosition({0, 0, 0});
    // The query comes straight after the move with no frame between, so the new transform must
    // reach the physics before the ray is cast.
    auto moved = physics().raycast({-10, 1}, {1, 0}, 20, ~0u);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->distance, 6, 1e-4f);  // now x -4..-2
}

// ---- a pattern's tiles: fixed colliders under one parent share a body

TEST_F(PhysicsTest, TilesUnderOneParentShareABodyYetEachKeepsItsOwnShape) {
    Object& stage = engine.create("Stage");
    // The tiles stand at world x 10, 11 and 12 and touch edge to edge, so their left edges are at
    // 9.5, 10.5 and 11.5.
    stage.transform.setPosition({10, 0, 0});
    std::vector<Object*> tiles;
    for (int i = 0; i < 3; ++i) {
        Object& t = engine.create("Tile" + std::to_string(i), &stage);
        t.transform.setLocalPosition({float(i), 0, 0});
        t.layer = i == 2 ? 3 : 8;
        t.add<BoxCollider>();
        t.add<TriggerLog>();
        tiles.push_back(&t);
    }
    // One call for the stage brings in the tiles below it as well.
    engine.created(stage);
    // Brings the physics world up to date without a step, so that the body count can be read right
    // away.
    physics().flush();
    EXPECT_EQ(physics().world().GetBodyCount(), 1);
    // Names the first tile a ray from x 0 meets, with the distance in tenths: a left edge at 9.5
    // reads "Tile0@95". Rounding to tenths keeps float noise out of the comparison.
    auto hitFromLeft = [&](float y, uint32_t mask) -> std::string {
        auto hit = physics().raycast({0, y}, {1, 0}, 30, mask);
        return hit ? hit->collider->object().name + "@" + std::to_string(int(std::lround(hit->distance * 10))) : "none";
    };
    // Each tile keeps its own layer.
    EXPECT_EQ(hitFromLeft(0, 1u << 8), "Tile0@95");
    // The mask passes over two tiles that belong to the same body, so layers must be kept per
    // shape, not per body.
    EXPECT_EQ(hitFromLeft(0, 1u << 3), "Tile2@115");

    // A trigger swept over the row meets every tile once, and each tile hears it.
    Object& zone = box("Zone", {6, 0}, {0.5f, 0.5f}, {BodyType::Kinematic, true});
    zone.get<RigidBody>()->gravityScale = 0;
    // Thirty moves of 0.25 carry the zone from x 6 to 13.5, wholly past the last tile, which ends
    // at 12.5.
    for (int i = 1; i <= 30; ++i) {
        zone.transform.setPosition({6 + 0.25f * float(i), 0, 0});
        run(1);
    }
    // The tiles share a body, yet the events must still name each tile by its own object, and once
    // only.
    EXPECT_EQ(heard(zone), (std::vector<std::string>{"Tile0", "Tile1", "Tile2"}));
    for (Object* t : tiles) EXPECT_EQ(heard(*t), std::vector<std::string>{"Zone"}) << t->name;
    // The zone is removed, and a frame passes, so that it cannot take part in the checks that
    // follow.
    engine.destroy(&zone);
    run(1);

    // A box dropped on the middle tile comes to rest on it.
    Object& crate = box("Crate", {11, 3}, {0.5f, 0.5f}, {BodyType::Dynamic});
    run(100);
    // The tile's top at 0.5 plus half the crate's height of 0.5 makes 0.75.
    EXPECT_NEAR(at(crate).y, 0.75f, 0.02f);
    EXPECT_NEAR(at(crate).x, 11, 1e-4f);
    engine.destroy(&crate);
    run(1);

    // One tile moved by code moves alone; one hidden leaves no shape until it shows again.
    tiles[0]->transform.setLocalPosition({0, 5, 0});
    // Tile0 has gone up to y 5, so the ray along y 0 meets Tile1 first, while the one along y 5
    // finds Tile0 at its old x.
    EXPECT_EQ(hitFromLeft(0, ~0u), "Tile1@105");
    EXPECT_EQ(hitFromLeft(5, ~0u), "Tile0@95");
    // With Tile1 hidden the ray goes on to Tile2's edge at 11.5; shown again, it stops the ray at
    // 10.5 as before.
    tiles[1]->setActive(false);
    EXPECT_EQ(hitFromLeft(0, ~0u), "Tile2@115");
    tiles[1]->setActive(true);
    EXPECT_EQ(hitFromLeft(0, ~0u), "Tile1@105");

    // Taken off the stage, a tile stays where it is and no longer follows the stage.
    tiles[1]->transform.setParent(nullptr);
    // The stage goes from x 10 to 20 and takes Tile0 and Tile2 along, to left edges of 19.5 and
    // 21.5. Tile1 no longer has a parent and stays at 10.5.
    stage.transform.setPosition({20, 0, 0});
    EXPECT_EQ(hitFromLeft(0, ~0u), "Tile1@105");
    EXPECT_EQ(hitFromLeft(5, ~0u), "Tile0@195");
    EXPECT_EQ(hitFromLeft(0, 1u << 3), "Tile2@215");

    // A destroyed tile takes only its own shape along.
    engine.destroy(tiles[0]);
    run(1);
    // Tile2 must still be found after this, although it shared its body with the tile that went.
    EXPECT_EQ(hitFromLeft(5, ~0u), "none");
    EXPECT_EQ(hitFromLeft(0, 1u << 3), "Tile2@215");
    engine.destroy(tiles[2]);
    run(1);
    EXPECT_EQ(hitFromLeft(0, 1u << 3), "none");
    EXPECT_EQ(physics().world().GetBodyCount(), 1) << "only the lone tile's own body is left";
}

// ---- triggers

TEST_F(PhysicsTest, ATriggerMovedOverStaticTilesReportsEachTileOnceToBoth) {
    // The zone crosses five tiles laid edge to edge, whatever kind of body carries it.
    struct Case {
        const char* name;
        std::optional<BodyType> type;
        bool byVelocity;
    };
    // 0.25 / 0.02 is 12.5 units a second, so a zone with a velocity covers the same 0.25 a frame
    // as one moved by code.
    const float speed = 0.25f / kStep;
    for (const Case& c :
         {Case{"kinematic moved by code", BodyType::Kinematic, false},
          Case{"kinematic moved by velocity", BodyType::Kinematic, true}, Case{"no body, moved by code", std::nullopt, false},
          Case{"dynamic, weightless", BodyType::Dynamic, true}}) {
        SCOPED_TRACE(c.name);
        FullEngine local{EngineConfig{{}, {}, 1, true}};
        std::vector<Object*> tiles;
        // Builds one tile or zone in the local engine, since box() would put it in the fixture's
        // engine.
        auto make = [&](const std::string& name, Vec2 p, Vec2 size, std::optional<BodyType> type, bool trigger) {
            Object& o = local.create(name);
            o.transform.setPosition({p.x, p.y, 0});
            auto& col = o.add<BoxCollider>();
            col.size = size;
            col.isTrigger = trigger;
            if (type) {
                auto& rb = o.add<RigidBody>();
                rb.bodyType = *type;
                // Without weight, a dynamic zone stays on the row instead of falling away from it.
                rb.gravityScale = 0;
            }
            o.add<TriggerLog>();
            local.created(o);
            return &o;
        };
        for (int i = 0; i < 5; ++i) tiles.push_back(make("Tile" + std::to_string(i), {float(i), 0}, {1, 1}, {}, false));
        Object* zone = make("CleanUp", {-2, 0}, {0.5f, 0.5f}, c.type, true);
        if (c.byVelocity) zone->get<RigidBody>()->setVelocity({speed, 0});
        for (int frame = 0; frame < 34; ++frame) {
            // The position is worked out from the frame number. After 34 frames it is -2 + 8.5 =
            // 6.5, clear of the last tile's edge at 4.5.
            if (!c.byVelocity) zone->transform.setPosition({-2 + 0.25f * float(frame + 1), 0, 0});
            local.frame(kStep);
        }
        EXPECT_GT(at(*zone).x, 5.5f);
        // The zone overlaps each tile for several frames, and two tiles at once at the seams, yet
        // each pair may be reported once only.
        EXPECT_EQ(heard(*zone), (std::vector<std::string>{"Tile0", "Tile1", "Tile2", "Tile3", "Tile4"}));
        for (Object* t : tiles) EXPECT_EQ(heard(*t), std::vector<std::string>{"CleanUp"}) << t->name;
    }
}

TEST_F(PhysicsTest, LeavingAndEnteringAgainBeginsASecondTime) {
    Object& coin = circle("Coin", {0, 0}, 0.5f, {std::nullopt, true});
    Object& knight = box("Knight", {3, 0}, {1, 1}, {BodyType::Kinematic});
    // At x 0.5 the knight overlaps the coin and at 3 it is clear. Four frames thus give an entry,
    // an exit, a second entry and a stay, which adds nothing.
    for (float x : {0.5f, 3.0f, 0.5f, 0.5f}) {
        knight.transform.setPosition({x, 0, 0});
        run(1);
    }
    EXPECT_EQ(heard(coin), (std::vector<std::string>{"Knight", "Knight"}));
    EXPECT_EQ(heard(knight), (std::vector<std::string>{"Coin", "Coin"}));
    // Tiles that only touch edge to edge do not overlap.
    Object& neighbour = box("Neighbour", {1.0f, 0}, {1, 1}, {std::nullopt, true});
    run(2);
    // The neighbour spans x 0.5 to 1.5. The knight at 0 to 1 overlaps it, but the coin ends at
    // exactly 0.5 and only touches, so it is not heard.
    EXPECT_EQ(heard(neighbour), std::vector<std::string>{"Knight"});
}

TEST_F(PhysicsTest, ATriggerThatStandsStillHearsEveryKindOfVisitorOncePerVisit) {
    // A fixed trigger is not searched again while it stands still: whatever moves finds it.
    struct Case {
        const char* name;
        std::optional<BodyType> type;
        bool trigger;
        bool byVelocity;  // else moved by code
    };
    for (const Case& c : {Case{"dynamic, moved by the physics", BodyType::Dynamic, false, true},
                          Case{"kinematic, moved by velocity", BodyType::Kinematic, false, true},
                          Case{"kinematic, moved by code", BodyType::Kinematic, false, false},
                          Case{"no body, moved by code", std::nullopt, false, false},
                          Case{"a trigger itself, moved by code", std::nullopt, true, false}}) {
        SCOPED_TRACE(c.name);
        FullEngine local{EngineConfig{{}, {}, 1, true}};
        Object& stage = local.create("Stage");
        Object& gate = local.create("Gate", &stage);
        // The gate is a child of the stage and covers x -1 to 1 around y 5. It is never moved
        // after this.
        gate.transform.setLocalPosition({0, 5, 0});
        auto& gateBox = gate.add<BoxCollider>();
        gateBox.size = {2, 2};
        gateBox.isTrigger = true;
        gate.add<TriggerLog>();
        local.created(stage);
        Object& visitor = local.create("Visitor");
        visitor.transform.setPosition({-3, 5, 0});
        auto& shape = visitor.add<CircleCollider>();
        shape.radius = 0.25f;
        shape.isTrigger = c.trigger;
        if (c.type) {
            auto& rb = visitor.add<RigidBody>();
            rb.bodyType = *c.type;
            rb.gravityScale = 0;
        }
        visitor.add<TriggerLog>();
        local.created(visitor);
        // Across the gate to x 3, back to x -3, and across again: two visits, each heard once.
        const float speed = 0.1f / kStep;
        float x = -3;
        // Each leg crosses the whole gate, from 3 units on one side to 3 on the other, so three
        // legs make three entries.
        for (float target : {3.0f, -3.0f, 3.0f}) {
            float dir = target > x ? 1.0f : -1.0f;
            if (c.byVelocity) visitor.get<RigidBody>()->setVelocity({dir * speed, 0});
            // Half a step of slack keeps rounding in x from adding or dropping a frame: 6 units at
            // 0.1 a frame are 60 frames a leg.
            while ((target - x) * dir > 0.05f) {
                // Counted in both modes; for a visitor with a velocity it only tells when the leg
                // is over.
                x += dir * 0.1f;
                if (!c.byVelocity) visitor.transform.setPosition({x, 5, 0});
                local.frame(kStep);
            }
        }
        EXPECT_NEAR(at(visitor).x, 3, 0.06f);
        EXPECT_EQ(heard(gate), (std::vector<std::string>{"Visitor", "Visitor", "Visitor"}));
        EXPECT_EQ(heard(visitor), (std::vector<std::string>{"Gate", "Gate", "Gate"}));
    }
}

TEST_F(PhysicsTest, AHandlerThatThrowsIsLoggedAndTheOthersStillHear) {
    // Held in an optional so that the capture can end before the checks below. Its lines are moved
    // out first, because reset() destroys them.
    std::optional<test::LogCapture> log(std::in_place);
    Object& coin = engine.create("Coin");
    // The throwing component sits on the same object as a log, so the failure must not cost the
    // coin's own log its event, nor the knight's.
    coin.add<ThrowsOnTrigger>();
    coin.add<CircleCollider>().isTrigger = true;
    coin.add<TriggerLog>();
    engine.created(coin);
    Object& knight = box("Knight", {0.2f, 0}, {1, 1}, {BodyType::Kinematic});
    run(1);
    std::vector<std::string> lines = std::move(log->lines);
    log.reset();
    EXPECT_EQ(heard(coin), std::vector<std::string>{"Knight"});
    EXPECT_EQ(heard(knight), std::vector<std::string>{"Coin"});
    ASSERT_EQ(lines.size(), 1u);
    // The line must name the object, the handler and the exception's text.
    EXPECT_NE(lines[0].find("on 'Coin': onTriggerEnter: the coin jammed"), std::string::npos) << lines[0];
}

// ---- queries

TEST_F(PhysicsTest, QueriesKeepToTheirLayerMasks) {
    engine.layers().setName(3, "Pickup");
    Object& wall = box("Wall", {2, 0}, {1, 1}, {std::nullopt, false, 1, 0});
    Object& gem = box("Gem", {4, 0}, {1, 1}, {std::nullopt, true, 1, 3});
    // Layer 3 gives the mask 8, looked up by name so that the name table is tested too.
    uint32_t pickup = 1u << engine.layers().named("Pickup");
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->object().name);
        return out;
    };
    // The circle spans x 1.8 to 4.2 and so reaches the wall, which ends at 2.5, and the gem, which
    // begins at 3.5.
    EXPECT_EQ(names(physics().overlapCircle({3, 0}, 1.2f, ~0u)), (std::vector<std::string>{"Wall", "Gem"}));
    EXPECT_EQ(names(physics().overlapCircle({3, 0}, 1.2f, pickup)), std::vector<std::string>{"Gem"});
    // The mask 1u is layer 0, where the wall is.
    EXPECT_EQ(names(physics().overlapCircle({3, 0}, 1.2f, 1u)), std::vector<std::string>{"Wall"});

    // Distances are in world units however long the direction is: the wall's edge at 1.5 is
    // reported as 1.5, not as a fraction of 5.
    auto all = physics().raycast({0, 0}, {5, 0}, 10, ~0u);  // the direction need not be unit length
    auto gems = physics().raycast({0, 0}, {1, 0}, 10, pickup);
    ASSERT_TRUE(all && gems);
    EXPECT_EQ(&all->collider->object(), &wall);
    EXPECT_NEAR(all->distance, 1.5f, 1e-4f);
    // With the wall's layer masked out, the ray passes through it to the gem at 3.5. The gem is a
    // trigger, and rays find it all the same.
    EXPECT_EQ(&gems->collider->object(), &gem);
    EXPECT_NEAR(gems->distance, 3.5f, 1e-4f);
    EXPECT_FALSE(physics().raycast({0, 0}, {1, 0}, 10, 0));

    EXPECT_EQ(engine.layers().name(3), "Pickup");
    engine.layers().clear();
    // A name no layer has gives -1, which is no valid shift count, so check the result before
    // building a mask from it.
    EXPECT_EQ(engine.layers().named("Pickup"), -1);
}

TEST_F(PhysicsTest, ARayThatStartsInsideOrHasNoLengthIsAPointTest) {
    // The block spans -1 to 1 both ways, so x 0.5 is inside and x 3 is outside.
    Object& block = box("Block", {0, 0}, {2, 2});
    struct Case {
        const char* name;
        Vec2 origin, direction;
        float distance;
        bool hits;
    };
    for (const Case& c :
         {Case{"starts inside", {0.5f, 0}, {1, 0}, 5, true}, Case{"zero distance inside", {0.5f, 0}, {1, 0}, 0, true},
          Case{"zero direction inside", {0.5f, 0}, {0, 0}, 5, true}, Case{"zero distance outside", {3, 0}, {-1, 0}, 0, false},
          Case{"zero direction outside", {3, 0}, {0, 0}, 5, false}}) {
        SCOPED_TRACE(c.name);
        auto hit = physics().raycast(c.origin, c.direction, c.distance, ~0u);
        // Asserting on the presence first lets the missing cases skip the reads of the hit below.
        ASSERT_EQ(hit.has_value(), c.hits);
        if (!hit) continue;
        EXPECT_EQ(&hit->collider->object(), &block);
        // The edge ahead of the ray, half a unit away, is not reported: a start inside is a hit at
        // the origin itself.
        EXPECT_EQ(hit->distance, 0.0f);
        EXPECT_EQ(hit->point, c.origin);
    }
}

// A probe's one search must answer what the ray answers, on every shape, layer and kind of start.
TEST_F(PhysicsTest, ARayTouchAnswersWhatTheRayWould) {
    box("Block", {0, 0}, {2, 1});
    Object& turned = box("Turned", {2.5f, 2}, {1.5f, 0.5f});
    turned.transform.setLocalEuler({0, 0, 30});
    circle("Ball", {-2.5f, 1.5f}, 0.7f, {BodyType::Dynamic});
    box("Gem", {-2, -2}, {1, 1}, {std::nullopt, true, 1, 3});
    box("Hidden", {2, -2}, {1, 1}).setActive(false);
    // The shapes are brought in without a step, so the dynamic ball is still where it was placed.
    physics().flush();
    int answers[3] = {};
    // One direction is longer than a unit and one has no length, so both functions must treat
    // these alike.
    const Vec2 directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.6f, -0.8f}, {-3, 2}, {0, 0}};
    // The loops make 22 by 18 starting points with 7 directions, 3 distances and 3 masks, close to
    // 25,000 comparisons.
    for (float x = -4; x <= 4; x += 0.37f)
        for (float y = -3.5f; y <= 3.5f; y += 0.41f)
            for (Vec2 d : directions)
                for (float distance : {0.0f, 0.5f, 3.0f})
                    for (uint32_t mask : {~0u, 1u, 1u << 3}) {
                        std::optional<RayHit> hit = physics().raycast({x, y}, d, distance, mask);
                        // raycast() is the reference: no hit is None, a hit that began inside a
                        // shape is Inside, and any other hit is Along.
                        RayTouch expected = !hit ? RayTouch::None : hit->startedInside ? RayTouch::Inside : RayTouch::Along;
                        RayTouch touch = physics().rayTouch({x, y}, d, distance, mask);
                        ASSERT_EQ(touch, expected) << "from " << x << "," << y << " along " << d.x << "," << d.y << " for "
                                                   << distance << " in mask " << mask;
                        ++answers[static_cast<int>(touch)];
                    }
    // Each of the three answers must turn up more than 100 times, or the agreement above would
    // prove little about it.
    for (int kind : {0, 1, 2}) EXPECT_GT(answers[kind], 100) << "answer " << kind;
}

// ---- drawing between steps, determinism

TEST_F(PhysicsTest, StepsRecordDrawPositionsAndATeleportResetsThem) {
    Object& o = box("Knight", {0, 10}, {1, 1}, {BodyType::Dynamic});
    Vec2 previous, current;
    run(3);
    // Fills in the positions before and after the last step. The current one equals the transform,
    // and the previous one is higher because the body is falling.
    ASSERT_TRUE(physics().interpolated(o, &previous, &current));
    EXPECT_EQ(current, at(o));
    EXPECT_GT(previous.y, current.y);
    // A fraction of 0.5 draws the object midway between the two positions.
    EXPECT_EQ(physics().drawMatrix(o, 0.5f).ty, (previous.y + current.y) / 2);
    o.transform.setPosition({5, 20, 0});
    // Both positions jump to the new place at once; otherwise drawing between steps would show the
    // knight sliding there from its old position.
    ASSERT_TRUE(physics().interpolated(o, &previous, &current));
    EXPECT_EQ(previous, (Vec2{5, 20}));
    EXPECT_EQ(current, (Vec2{5, 20}));
    run(1);
    ASSERT_TRUE(physics().interpolated(o, &previous, &current));
    // The first step after the teleport starts from the new place, so the previous position is
    // still (5, 20).
    EXPECT_EQ(previous, (Vec2{5, 20}));
    EXPECT_LT(current.y, 20.0f);
}

TEST_F(PhysicsTest, TheSameSceneRunsTheSameBitForBit) {
    // Builds, runs and drops a whole engine on each call, so the two runs share no state.
    auto simulate = [] {
        FullEngine local{EngineConfig{{}, {}, 1, true}};
        Object& floor = local.create("Floor");
        floor.add<BoxCollider>().size = {10, 1};
        local.created(floor);
        std::vector<Object*> pile;
        for (int i = 0; i < 12; ++i) {
            Object& o = local.create("Crate");
            // Neighbouring crates are 0.3 or 0.6 apart sideways and 1.1 apart in height, so they
            // start without touching and land off centre. With rotation left free they can tip,
            // which exercises many contacts.
            o.transform.setPosition({0.3f * float(i % 3), 1.5f + 1.1f * float(i), 0});
            o.add<BoxCollider>().size = {1, 1};
            o.add<RigidBody>().freezeRotation = false;
            local.created(o);
            pile.push_back(&o);
        }
        for (int f = 0; f < 120; ++f) local.frame(kStep);
        std::vector<Vec3> out;
        // Each crate gives x, y and its turn about z, in the order of creation.
        for (Object* o : pile) out.push_back({o->transform.position().xy(), o->transform.localEuler().z});
        return out;
    };
    // No tolerance is used: a result that is merely close counts as a failure.
    EXPECT_EQ(simulate(), simulate());
}

}  // namespace
