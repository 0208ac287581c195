// A three-minute scripted climb of the gameplay scene, three ways: as `run` plays it, the same
// with the recorder on, and played again from its replay. Printed as ratios: the replay's frames
// per second against the run's, and a recorded frame's cost against a plain one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "app/InputScript.h"
#include "app/ReplayPlayer.h"
#include "app/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameModules.h"
#include "game/services/Recorder.h"

namespace {

constexpr int kFrames = 3 * 60 * 60;  // three minutes at 60 frames a second

// Start, both tutorial pages, then bursts of climbing; ammunition and hearts topped up now and
// then so that the run lasts the three minutes.
std::string climbScript() {
    std::string s = "0 call World.World.GameStart\n1 click NextButton\n2 click PlayButton\n";
    for (int f = 10; f < kFrames; f += 90) {
        s += std::to_string(f) + " press right\n" + std::to_string(f + 40) + " release right\n";
        if (f % 450 == 10) s += std::to_string(f) + " set Player.Bullet.bullets=10\n" + std::to_string(f) +
                                 " set Player.Hearts.currentHearts=3\n";
    }
    return s;
}

std::map<std::string, double> secondsPerRun;
std::filesystem::path replayFile;

double playRun(bool record) {
    vs::StartOptions start;
    start.seed = 7;
    vs::EngineConfig config = vs::makeConfig(start, true, {1080, 1920});
    vs::GameEngine engine(config);
    vs::Recorder& recorder = engine.module<vs::Recorder>();
    if (record) recorder.attach(60);
    vs::loadStartScene(engine, vs::scenePath(start, config));
    vs::InputScript script = vs::InputScript::parse(climbScript(), "climb");
    const float dt = static_cast<float>(1.0 / 60);
    auto begin = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        engine.startPending();
        script.applyFrame(engine, static_cast<uint64_t>(frame), [&](const vs::InputEvent& e) {
            if (record) recorder.input(nlohmann::json::array({"input", e.source}));
        });
        if (record) recorder.frameStarting(dt);
        engine.frame(dt);
    }
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (record) {
        replayFile = std::filesystem::temp_directory_path() / ("vs_bench_replay_" + std::to_string(::getpid()) + ".json");
        std::ofstream(replayFile, std::ios::binary) << recorder.tape().toText();
    }
    return spent;
}

double playReplay() {
    vs::ReplayPlayer player(replayFile.string());
    vs::GameEngine engine(player.config(true));
    player.begin(engine);
    auto begin = std::chrono::steady_clock::now();
    while (!player.done()) player.step(engine);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void report(const char* name, double seconds) {
    double& best = secondsPerRun[name];
    if (best == 0 || seconds < best) best = seconds;
}

// The three taken in turns, best of each: a busy machine slows all three alike.
void BM_ReplayAgainstRun(benchmark::State& state) {
    vs::registerAllTypes();
    auto quiet = vs::log::setSink([](const std::string&) {});
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            report("run", playRun(false));
            report("recorded", playRun(true));
            report("replay", playReplay());
        }
    }
    vs::log::setSink(quiet);
    std::error_code ec;
    std::uintmax_t bytes = std::filesystem::file_size(replayFile, ec);
    std::filesystem::remove(replayFile, ec);
    double run = secondsPerRun["run"], recorded = secondsPerRun["recorded"], replay = secondsPerRun["replay"];
    state.counters["replay_vs_run_fps"] = run / replay;
    state.counters["recorded_vs_plain_frame"] = recorded / run;
    std::fprintf(stderr, "replay of a 3-minute run: %.0f frames/s against run's %.0f: %.2fx (goal >= 0.95x); file %ju bytes\n",
                 kFrames / replay, kFrames / run, run / replay, bytes);
    std::fprintf(stderr, "recording overhead per frame: %.3fx (%.1f us / %.1f us a frame; goal <= 1.02x)\n", recorded / run,
                 recorded * 1e6 / kFrames, run * 1e6 / kFrames);
}

}  // namespace

BENCHMARK(BM_ReplayAgainstRun)->Iterations(1)->Unit(benchmark::kMillisecond);
