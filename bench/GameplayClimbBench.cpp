// The shipped gameplay scene, HUD and all, high up the tower: a whole frame with the knight held at
// 1,000 m and at 5,000 m against one at 10 m (goal: at most 1.1 times), and its frame against the
// engine bench's bare Box2D world (goal: at most 1.3 times). The knight is a ghost carried up as a
// climb would take him (no gravity, his collider a trigger, hearts to spare), so nothing ends the run.
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/Bench.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/data/Path.h"
#include "engine/physics/RigidBody.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/combat/Patrol.h"
#include "game/level/PatternGenerator.h"

namespace vs::bench {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPhysicsStep = 0.02f;  // a frame of exactly one physics step, as the bare world's
constexpr float kClimbSpeed = 20;      // m/s: the tower is built and cleared behind him as he goes
constexpr int kSettleFrames = 600;     // 10 s held still: walkers and flames reach their rhythm
constexpr int kTimedFrames = 300;      // per round
constexpr int kRounds = 9;

struct Climb {
    std::unique_ptr<GameEngine> engine;
    Object* knight = nullptr;
    PatternGenerator* generator = nullptr;

    Climb() {
        registerEngineTypes();
        registerGameTypes();
        engine = std::make_unique<GameEngine>(EngineConfig{assetsDir(), {}, 11, true, {1080, 1920}});
        engine->setScreenSize({1080, 1920});
        engine->settings().setInt("tutorialShown", 1);    // START goes straight to the HUD
        engine->settings().setString("scoreServer", "");  // no reply's timing in the frames
        engine->loadSceneNow("gameplay");
        writePath(*engine, "Player.Hearts.maxHearts", 100);
        engine->startPending();
        callOperation(*engine, "World.World.GameStart", {});
        writePath(*engine, "Knight.CircleCollider.isTrigger", true);
        writePath(*engine, "Knight.RigidBody.gravityScale", 0);
        knight = engine->find("Knight");
        for (Object* o : engine->objects())
            if (auto* g = o->get<PatternGenerator>()) generator = g;
        if (!knight || !generator) throw std::runtime_error("gameplay climb: the scene has no Knight or PatternGenerator");
    }
    void carryTo(float height) {
        RigidBody& body = *knight->get<RigidBody>();
        while (knight->transform.position().y < height) {
            body.setVelocity({0, kClimbSpeed});
            engine->frame(kFrame);
            if (readPath(*engine, "Player.Bullet.lost").get<bool>())
                throw std::runtime_error("gameplay climb: the run was lost on the way up");
        }
        knight->transform.setPosition({0, height, 0});
        body.setVelocity({0, 0});
        for (int i = 0; i < kSettleFrames; ++i) engine->frame(kFrame);
        if (generator->generatedHeight() < height)
            throw std::runtime_error("gameplay climb: the tower was not built to " + std::to_string(static_cast<int>(height)) +
                                     " m");
    }
    void frame() { engine->frame(kFrame); }
    std::string objects() const { return std::to_string(engine->objectCount()); }
    std::string walkers() const { return std::to_string(engine->count<Patrol>()); }
};

}  // namespace

std::vector<Ratio> gameplayClimbRatios(bool quick) {
    const int calls = quick ? kTimedFrames / 3 : kTimedFrames;
    const int rounds = quick ? 3 : kRounds;
    Climb low, high;
    low.carryTo(10);
    std::vector<Ratio> out;
    for (float height : {1000.0f, 5000.0f}) {
        high.carryTo(height);
        Pair t = timeInTurns([&] { high.frame(); }, [&] { low.frame(); }, calls, rounds);
        const std::string metres = height >= 5000 ? "5000" : "1000";
        Ratio r{"gameplay frame at " + metres + " m / at 10 m", t.a, t.b, 1.1, {}};
        r.note = "the shipped scene with its HUD; " + high.objects() + " / " + low.objects() + " live objects, " +
                 high.walkers() + " / " + low.walkers() + " enemies";
        out.push_back(r);
        if (height == 1000.0f) {
            // One physics step a frame on both sides, as the engine bench times its own frame.
            BareWorld bare;
            Pair s = timeInTurns([&] { high.engine->frame(kPhysicsStep); }, [&] { bare.step(); }, calls, rounds);
            Ratio w{"gameplay frame at 1000 m / bare Box2D step", s.a, s.b, 1.3, {}};
            w.note = "one step a frame; bare world: " + bare.describe();
            out.push_back(w);
        }
    }
    return out;
}

}  // namespace vs::bench
