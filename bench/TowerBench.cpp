// The pattern tower's cost: building one pattern (its tiles spawned, then dressed in the next
// frame), and a whole frame with the knight standing at 10 m and at 1,000 m of generated tower,
// carried up there through the sample scene with its clean-up zone at work. The two frame costs
// should be about the same (goal: at 1,000 m at most 1.2 times the cost at 10 m).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/RegisterEngine.h"
#include "engine/EngineModules.h"
#include "engine/core/Engine.h"
#include "engine/samples/Samples.h"
#include "game/RegisterGame.h"
#include "game/combat/Bullet.h"
#include "game/level/PatternGenerator.h"
#include "game/level/StageGenerator.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kCarryPerFrame = 0.5f;  // 30 m/s: the camera and its clean-up zone keep up
constexpr int kSettleFrames = 600;      // 10 s standing still: flames and walkers reach their rhythm
constexpr int kTimedFrames = 3000;

// The sample tower with its stand-in knight held still at the bottom.
struct Tower {
    std::unique_ptr<vs::Engine> engine;
    vs::Object* knight = nullptr;
    vs::PatternGenerator* generator = nullptr;

    Tower() {
        vs::registerEngineTypes();
        vs::registerGameTypes();
        engine = std::make_unique<vs::FullEngine>(vs::EngineConfig{VS_SOURCE_ASSETS, {}, 11, true});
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

void BM_BuildPattern(benchmark::State& state) {
    Tower tower;
    vs::Engine& engine = *tower.engine;
    const vs::Template& stage = engine.module<vs::Assets>().templ("stage");
    size_t tiles = 0;
    for (auto _ : state) {
        vs::Object* o = engine.spawn(stage, {-6.5f, 5000});  // far from the live tower
        auto* generator = o->get<vs::StageGenerator>();
        generator->patternGenerator = tower.generator;
        generator->getMapAndGeneratePattern(false, false);
        engine.frame(kFrame);  // the tiles dress themselves
        state.PauseTiming();
        tiles += o->transform.children().size();
        engine.destroy(o);
        engine.frame(kFrame);
        state.ResumeTiming();
    }
    state.counters["cells_per_pattern"] =
        benchmark::Counter(static_cast<double>(tiles) / static_cast<double>(state.iterations()));
}

std::map<int, double> microsPerFrame;  // by the knight's height

void BM_TowerFrame(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    Tower tower;
    tower.carryTo(static_cast<float>(height));
    vs::Engine& engine = *tower.engine;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine.frame(kFrame);
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    microsPerFrame[height] = spent.count() / static_cast<double>(state.iterations());
    state.counters["live_objects"] = static_cast<double>(engine.objectCount());
    state.counters["tower_built_to_m"] = tower.generator->generatedHeight();
    // The closing ratio, once both heights have run (they run in the order registered).
    auto low = microsPerFrame.find(10);
    if (height == 1000 && low != microsPerFrame.end() && low->second > 0) {
        double ratio = microsPerFrame[height] / low->second;
        state.counters["vs_10m"] = ratio;
        std::fprintf(stderr, "tower frame at 1000 m / at 10 m: %.2fx (%.1f us / %.1f us; goal <= 1.2x)\n", ratio,
                     microsPerFrame[height], low->second);
    }
}

BENCHMARK(BM_BuildPattern)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TowerFrame)->Arg(10)->Arg(1000)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
