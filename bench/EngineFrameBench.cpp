// What one engine frame costs next to the bare Box2D step it wraps, on a tower-sized scene:
// 1,000 static tiles, 50 bouncing bodies and 20 trigger zones swept by code every frame.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/GameModules.h"

namespace vs::bench {
namespace {

using vs::Vec2;

// ---- the scene, as plain data both benchmarks build from

constexpr float kStep = 0.02f;          // one engine frame at 50 fps is exactly one physics step
constexpr int kVelocityIterations = 8;  // the counts engine/physics/Physics.cpp steps with
constexpr int kPositionIterations = 3;
constexpr int kWarmupFrames = 100;  // bodies built and already bouncing before timing starts
constexpr int kTimedFrames = 400;   // per round: both sides time the same stretch of play
constexpr int kRounds = 9;

// A tower 26 tiles wide and 200 high: two walls of 200 tiles and 25 floors of 24 tiles, one
// every 8 rows, making 25 rooms so the bodies keep bouncing instead of piling up at the bottom.
constexpr int kTowerWidth = 26;
constexpr int kTowerHeight = 200;
constexpr int kFloorSpacing = 8;
constexpr int kDynamicBodies = 50;
constexpr int kZones = 20;
constexpr Vec2 kZoneSize{8, 3};

struct TileSpec {
    Vec2 position;
};

struct BodySpec {
    Vec2 position;
    Vec2 velocity;
    bool circle;
    float bounciness;
};

struct SceneSpec {
    std::vector<TileSpec> tiles;
    std::vector<BodySpec> bodies;
};

SceneSpec towerScene() {
    SceneSpec s;
    for (int y = 0; y < kTowerHeight; ++y) {
        s.tiles.push_back({{0.5f, y + 0.5f}});
        s.tiles.push_back({{kTowerWidth - 0.5f, y + 0.5f}});
    }
    for (int y = 0; y < kTowerHeight; y += kFloorSpacing)
        for (int x = 1; x < kTowerWidth - 1; ++x) s.tiles.push_back({{x + 0.5f, y + 0.5f}});
    for (int i = 0; i < kDynamicBodies; ++i) {
        int room = i / 2;
        float x = (i % 2 == 0) ? 6.5f : 18.5f;
        float y = room * kFloorSpacing + 6.0f;  // high in the room: they fall before they bounce
        float side = (i % 2 == 0) ? 1.0f : -1.0f;
        s.bodies.push_back({{x, y}, {side * (3.0f + (i % 5)), 0}, i % 3 == 0, 0.5f + 0.1f * (i % 4)});
    }
    return s;
}

// Zone i sweeps 12 m up and down across one or two floors; the outer columns overlap the walls.
Vec2 zonePosition(int i, double t) {
    float x = 4.0f + (i % 3) * 9.0f;
    float base = 8.0f + i * 9.0f;
    float sweep = 6.0f * static_cast<float>(std::sin(t * 2.0 + i * 0.7));
    return {x, base + sweep};
}

// ---- benchmark A: the engine

// Moves its object by code every frame, as a clean-up zone that follows the camera.
class SweepZone : public vs::Component {
public:
    int index = 0;
    int entered = 0;
    void onFrame() override {
        Vec2 p = zonePosition(index, engine().time().now());
        transform().setLocalPosition({p.x, p.y, 0});
    }
    void onTriggerEnter(vs::Collider&) override { ++entered; }
};

struct EngineScene {
    std::unique_ptr<vs::Engine> engine;
    std::vector<SweepZone*> zones;
};

EngineScene buildEngineScene(const SceneSpec& spec) {
    vs::registerEngineTypes();
    EngineScene scene;
    scene.engine = std::make_unique<vs::GameEngine>(vs::EngineConfig{vs::bench::assetsDir(), {}, 1, true});
    vs::Engine& engine = *scene.engine;
    for (const TileSpec& t : spec.tiles) {
        vs::Object& o = engine.create("Tile");
        o.transform.setLocalPosition({t.position.x, t.position.y, 0});
        o.add<vs::RigidBody>().bodyType = vs::BodyType::Static;
        o.add<vs::BoxCollider>();
        engine.created(o);
    }
    for (const BodySpec& b : spec.bodies) {
        vs::Object& o = engine.create(b.circle ? "Ball" : "Crate");
        o.transform.setLocalPosition({b.position.x, b.position.y, 0});
        auto& body = o.add<vs::RigidBody>();
        body.bodyType = vs::BodyType::Dynamic;
        vs::Collider& collider = b.circle ? static_cast<vs::Collider&>(o.add<vs::CircleCollider>()) : o.add<vs::BoxCollider>();
        collider.bounciness = b.bounciness;
        body.setVelocity(b.velocity);  // kept until the body is built
        engine.created(o);
    }
    for (int i = 0; i < kZones; ++i) {
        vs::Object& o = engine.create("Zone");
        Vec2 p = zonePosition(i, 0);
        o.transform.setLocalPosition({p.x, p.y, 0});
        o.add<vs::RigidBody>().bodyType = vs::BodyType::Kinematic;
        auto& box = o.add<vs::BoxCollider>();
        box.size = kZoneSize;
        box.isTrigger = true;
        auto& zone = o.add<SweepZone>();
        zone.index = i;
        scene.zones.push_back(&zone);
        engine.created(o);
    }
    return scene;
}

}  // namespace

// ---- benchmark B: the same bodies in a bare Box2D world

struct BareWorld::Scene {
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> zones;
};

BareWorld::BareWorld() : scene_(std::make_unique<Scene>()) {
    const SceneSpec spec = towerScene();
    Scene& scene = *scene_;
    scene.world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    b2World& world = *scene.world;  // bodies at rest sleep, as in the engine's world
    b2PolygonShape tile;
    tile.SetAsBox(0.5f, 0.5f);
    for (const TileSpec& t : spec.tiles) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(t.position.x, t.position.y);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &tile;
        fixture.friction = 0;
        body->CreateFixture(&fixture);
    }
    b2PolygonShape crate;
    crate.SetAsBox(0.5f, 0.5f);
    b2CircleShape ball;
    ball.m_radius = 0.5f;
    for (const BodySpec& b : spec.bodies) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(b.position.x, b.position.y);
        def.linearVelocity.Set(b.velocity.x, b.velocity.y);
        def.fixedRotation = true;  // RigidBody::freezeRotation is on by default
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = b.circle ? static_cast<b2Shape*>(&ball) : &crate;
        fixture.density = b.circle ? 1.0f / (b2_pi * 0.25f) : 1.0f;  // a mass of 1, as RigidBody::mass
        fixture.friction = 0;
        fixture.restitution = b.bounciness;
        body->CreateFixture(&fixture);
    }
    b2PolygonShape zoneBox;
    zoneBox.SetAsBox(kZoneSize.x / 2, kZoneSize.y / 2);
    for (int i = 0; i < kZones; ++i) {
        b2BodyDef def;
        def.type = b2_kinematicBody;
        Vec2 p = zonePosition(i, 0);
        def.position.Set(p.x, p.y);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &zoneBox;
        fixture.isSensor = true;
        body->CreateFixture(&fixture);
        scene.zones.push_back(body);
    }
    for (int i = 0; i < kWarmupFrames; ++i) step();
}

BareWorld::~BareWorld() = default;

void BareWorld::step() {
    double t = static_cast<double>(steps_) * kStep;
    for (int i = 0; i < kZones; ++i) {
        Vec2 p = zonePosition(i, t);
        scene_->zones[static_cast<size_t>(i)]->SetTransform(b2Vec2(p.x, p.y), 0);
    }
    scene_->world->Step(kStep, kVelocityIterations, kPositionIterations);
    ++steps_;
}

std::string BareWorld::describe() const {
    const SceneSpec spec = towerScene();
    return std::to_string(spec.tiles.size()) + " tiles, " + std::to_string(spec.bodies.size()) + " bodies, " +
           std::to_string(kZones) + " zones";
}

Ratio engineFrameRatio(bool quick) {
    const SceneSpec spec = towerScene();
    EngineScene scene = buildEngineScene(spec);
    vs::Engine& engine = *scene.engine;
    // Nothing more on the bare side: Box2D itself makes the sensor contacts of zones and bodies
    // during the step, and reports nothing for zone-tile (kinematic-static) pairs. Finding those
    // is the engine's extra job, so a bare program has no overlap search to match it.
    BareWorld bare;
    for (int i = 0; i < kWarmupFrames; ++i) engine.frame(kStep);
    int enteredBefore = 0;
    for (SweepZone* z : scene.zones) enteredBefore += z->entered;
    Pair t = timeInTurns([&] { engine.frame(kStep); }, [&] { bare.step(); }, quick ? kTimedFrames / 4 : kTimedFrames,
                         quick ? 3 : kRounds);
    int entered = -enteredBefore;
    for (SweepZone* z : scene.zones) entered += z->entered;
    // Proof that the zones do meet tiles: the work measured is not an empty search.
    if (entered <= 0) throw std::runtime_error("engine frame: the sweeping zones met nothing");
    Ratio r{"engine frame / bare Box2D step", t.a, t.b, 1.3, {}};
    r.note = bare.describe();
    return r;
}

}  // namespace vs::bench
