// What one engine frame costs next to the bare Box2D step it wraps, on a tower-sized scene:
// 1,000 static tiles, 50 bouncing bodies and 20 trigger zones swept by code every frame.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/RegisterEngine.h"
#include "engine/EngineModules.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

#ifndef VS_SOURCE_ASSETS
#define VS_SOURCE_ASSETS "assets"
#endif

namespace {

using vs::Vec2;

// ---- the scene, as plain data both benchmarks build from

constexpr float kStep = 0.02f;          // one engine frame at 50 fps is exactly one physics step
constexpr int kVelocityIterations = 8;  // the counts engine/physics/Physics.cpp steps with
constexpr int kPositionIterations = 3;
constexpr int kWarmupFrames = 100;      // bodies built and already bouncing before timing starts
constexpr int kTimedFrames = 4000;      // fixed, so both benchmarks time the same stretch of play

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
    scene.engine = std::make_unique<vs::FullEngine>(vs::EngineConfig{VS_SOURCE_ASSETS, {}, 1, true});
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
        vs::Collider& collider =
            b.circle ? static_cast<vs::Collider&>(o.add<vs::CircleCollider>()) : o.add<vs::BoxCollider>();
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

void BM_EngineFrame(benchmark::State& state) {
    EngineScene scene = buildEngineScene(towerScene());
    vs::Engine& engine = *scene.engine;
    for (int i = 0; i < kWarmupFrames; ++i) engine.frame(kStep);
    int enteredBefore = 0;
    for (SweepZone* z : scene.zones) enteredBefore += z->entered;
    for (auto _ : state) engine.frame(kStep);
    int entered = -enteredBefore;
    for (SweepZone* z : scene.zones) entered += z->entered;
    // Proof that the zones do meet tiles: the work measured is not an empty search.
    state.counters["zone_enters/frame"] =
        benchmark::Counter(static_cast<double>(entered) / static_cast<double>(state.iterations()));
}

// ---- benchmark B: the same bodies in a bare Box2D world

struct BareScene {
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> zones;
};

BareScene buildBareScene(const SceneSpec& spec) {
    BareScene scene;
    scene.world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    b2World& world = *scene.world;
    world.SetAllowSleeping(false);  // as the engine's world: nothing sleeps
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
        def.allowSleep = false;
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
        def.allowSleep = false;
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &zoneBox;
        fixture.isSensor = true;
        body->CreateFixture(&fixture);
        scene.zones.push_back(body);
    }
    return scene;
}

void BM_BareBox2DStep(benchmark::State& state) {
    BareScene scene = buildBareScene(towerScene());
    b2World& world = *scene.world;
    int64_t steps = 0;
    auto step = [&] {
        double t = static_cast<double>(steps) * kStep;
        for (int i = 0; i < kZones; ++i) {
            Vec2 p = zonePosition(i, t);
            scene.zones[i]->SetTransform(b2Vec2(p.x, p.y), 0);
        }
        world.Step(kStep, kVelocityIterations, kPositionIterations);
        ++steps;
    };
    for (int i = 0; i < kWarmupFrames; ++i) step();
    // Nothing more: Box2D itself makes the sensor contacts of zones and bodies during the step,
    // and reports nothing at all for zone-tile (kinematic-static) pairs. Finding those is the
    // engine's extra job, so a bare program has no overlap search to match it.
    for (auto _ : state) step();
}

BENCHMARK(BM_EngineFrame)->Iterations(kTimedFrames)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBox2DStep)->Iterations(kTimedFrames)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Passes every result on to the reporter --benchmark_format asks for, keeping each benchmark's
// median CPU time for the closing ratio line.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    explicit RatioReporter(benchmark::BenchmarkReporter& display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        display_.ReportRuns(runs);
        for (const Run& r : runs) {
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (median || single) medians_[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override { display_.Finalize(); }

    void printRatio() const {
        auto engine = medians_.find("BM_EngineFrame");
        auto bare = medians_.find("BM_BareBox2DStep");
        if (engine == medians_.end() || bare == medians_.end() || bare->second <= 0) return;
        // JSON and CSV on stdout stay machine-readable: the line goes to stderr for them.
        bool console = dynamic_cast<benchmark::ConsoleReporter*>(&display_) != nullptr;
        std::fprintf(console ? stdout : stderr, "engine frame / bare Box2D step: %.2fx (goal <= 1.5x)\n",
                     engine->second / bare->second);
    }

private:
    benchmark::BenchmarkReporter& display_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
