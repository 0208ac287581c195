// The pattern tower's cost high up: a whole frame with the knight standing at 1,000 m of generated
// tower against one at 10 m, both carried up through the sample scene with its clean-up zone at
// work. A frame must not grow with the height climbed (goal: at most 1.1 times).
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/Bench.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/data/Assets.h"
#include "engine/samples/Samples.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/combat/Bullet.h"
#include "game/level/PatternGenerator.h"

namespace vs::bench {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kCarryPerFrame = 0.5f;  // 30 m/s: the camera and its clean-up zone keep up
constexpr int kSettleFrames = 600;      // 10 s standing still: flames and walkers reach their rhythm
constexpr int kTimedFrames = 300;       // per round
constexpr int kRounds = 9;
// The sample tower with its stand-in knight held still at the bottom.
struct Tower {
    std::unique_ptr<vs::Engine> engine;
    vs::Object* knight = nullptr;
    vs::PatternGenerator* generator = nullptr;

    Tower() {
        vs::registerEngineTypes();
        vs::registerGameTypes();
        engine = std::make_unique<vs::GameEngine>(vs::EngineConfig{vs::bench::assetsDir(), {}, 11, true});
        engine->loadSceneNow("sample_patterns");
        knight = engine->find("Climber");
        knight->get<vs::Mover>()->velocity = {0, 0};
        // Its Bullet only spares the enemies a warning at spawn; running, it would look for the
        // scene's (absent) "Ads" object every step, a cost that grows with the objects alive.
        knight->get<vs::Bullet>()->enabled = false;
        generator = engine->find("World")->get<vs::PatternGenerator>();
        engine->frame(kFrame);
    }
    void carryTo(float height) {
        for (float y = knight->transform.position().y; y < height; y += kCarryPerFrame) {
            knight->transform.setPosition({0, y, 0});
            engine->frame(kFrame);
        }
        knight->transform.setPosition({0, height, 0});
        for (int i = 0; i < kSettleFrames; ++i) engine->frame(kFrame);
    }
};

}  // namespace

Ratio towerRatio(bool quick) {
    Tower low, high;
    low.carryTo(10);
    high.carryTo(1000);
    if (high.generator->generatedHeight() < 1000) throw std::runtime_error("tower: the tower was not built to 1000 m");
    Pair t = timeInTurns([&] { high.engine->frame(kFrame); }, [&] { low.engine->frame(kFrame); },
                         quick ? kTimedFrames / 3 : kTimedFrames, quick ? 3 : kRounds);
    Ratio r{"tower frame at 1000 m / at 10 m", t.a, t.b, 1.1, {}};
    r.note = std::to_string(high.engine->objectCount()) + " / " + std::to_string(low.engine->objectCount()) + " live objects";
    return r;
}

}  // namespace vs::bench
