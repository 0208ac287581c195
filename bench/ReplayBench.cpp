// Playing replays again: three minutes of recorded play of the gameplay scene (the scripted
// player's climbs, one tower after another, each recorded as the game records it from its load
// to its loss) re-simulated in this process from the replays' text, as `replay --headless` and a
// score server's check do, each scene's load included. Printed as times real time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ReplayPlayer.h"
#include "bench/Bench.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameModules.h"

namespace vs::bench {

namespace {

namespace fs = std::filesystem;

constexpr double kPlaySeconds = 3 * 60;
constexpr double kGoal = 300;  // three minutes of play re-simulate in 0.6 s or less

// Seconds to re-simulate the whole replay in a fresh engine.
double replaySeconds(const Replay& replay) {
    auto start = std::chrono::steady_clock::now();
    ReplayPlayer player(replay);
    GameEngine engine(player.config(true));
    player.begin(engine);
    while (!player.done()) player.step(engine);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double gameSeconds(const Replay& r) { return r.fps > 0 ? r.frames / r.fps : 0; }

// Climbs on towers 1, 2, ... until three minutes of play are recorded.
std::vector<Replay> recordPlay(const fs::path& dir, size_t& bytes) {
    std::vector<Replay> replays;
    double recorded = 0;
    for (uint64_t seed = 1; recorded < kPlaySeconds; ++seed) {
        const std::string text = recordClimb(dir / ("data" + std::to_string(seed)), seed, false);
        bytes += text.size();
        replays.push_back(Replay::parse(text));
        recorded += gameSeconds(replays.back());
    }
    return replays;
}

}  // namespace

std::vector<Ratio> replayRatios(bool quick) {
    const fs::path dir = fs::temp_directory_path() / ("vs_bench_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    registerAllTypes();
    auto quiet = log::setSink([](const std::string&) {});
    std::vector<Replay> replays;
    size_t bytes = 0, frames = 0, inputs = 0;
    double game = 0, spent = 0;
    try {
        replays = recordPlay(dir, bytes);
        for (const Replay& r : replays) {
            double best = 1e9;  // best of a few: a busy machine slows every try alike
            for (int i = 0; i < (quick ? 1 : 3); ++i) best = std::min(best, replaySeconds(r));
            spent += best;
            game += gameSeconds(r);
            frames += r.frames;
            inputs += r.events.size();
        }
    } catch (...) {
        log::setSink(quiet);
        fs::remove_all(dir);
        throw;
    }
    log::setSink(quiet);
    fs::remove_all(dir);
    char note[200];
    std::snprintf(note, sizeof note, "%zu runs of the scripted player, %zu frames, %zu inputs, %zu bytes; each load included",
                  replays.size(), frames, inputs, bytes);
    Ratio speed{"replays of 3 min of play re-simulated, x real time", game, spent, kGoal, note};
    speed.atLeast = true;
    speed.unit = "s";
    return {speed};
}

}  // namespace vs::bench
