// What the score server costs the game and what it bears itself: a frame of the gameplay scene
// (its start menu) with 20 requests in flight against the same frame with none, as a ratio with
// the extra microseconds (goal: the network's share of a frame under 1 ms, a 60 Hz frame being
// 16.7 ms), and saves per second through the server on SQLite, against the same saves made
// straight into its store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "engine/EngineModules.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "game/RegisterGame.h"
#include "game/scores/Backend.h"
#include "tests/game/scores/TestServers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTimedFrames = 2000;
constexpr int kInFlight = 20;

std::map<std::string, double> microsPer;

// The gameplay scene on its start menu, its sign-in already answered.
struct Game {
    std::unique_ptr<vs::Engine> engine;
    explicit Game(const std::string& server) {
        vs::registerEngineTypes();
        vs::registerGameTypes();
        engine = std::make_unique<vs::FullEngine>(vs::EngineConfig{VS_SOURCE_ASSETS, {}, 5, true});
        engine->settings().setString("scoreServer", server);
        engine->settings().setInt("scoreTimeoutMs", 600'000);  // the silent server keeps them all waiting
        engine->loadSceneNow("gameplay");
        for (int i = 0; i < 120; ++i) engine->frame(kFrame);
    }
};

void timeFrames(benchmark::State& state, vs::Engine& engine, const char* key) {
    auto& http = engine.module<vs::HttpClient>();
    std::vector<double> polls;
    polls.reserve(static_cast<size_t>(state.max_iterations));
    auto start = Clock::now();
    for (auto _ : state) {
        engine.frame(kFrame);
        state.PauseTiming();
        auto before = Clock::now();
        http.poll();  // the same poll again, timed alone: the network's share of a frame
        polls.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        state.ResumeTiming();
    }
    microsPer[key] = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                     static_cast<double>(state.iterations());
    state.counters["in_flight"] = static_cast<double>(http.inFlight());
    std::sort(polls.begin(), polls.end());
    if (!polls.empty()) {
        state.counters["median_poll_us"] = polls[polls.size() / 2];
        state.counters["p99_poll_us"] = polls[polls.size() * 99 / 100];
        state.counters["worst_poll_us"] = polls.back();  // on a loaded machine, mostly the scheduler
    }
}

void BM_GameFrameIdle(benchmark::State& state) {
    Game game("");
    timeFrames(state, *game.engine, "idle");
}

void BM_GameFrame20InFlight(benchmark::State& state) {
    auto silent = std::make_unique<vs::test::HostileServer>(vs::test::Misbehaviour::NeverAnswers);
    Game game(silent->base());
    for (int i = 0; i < kInFlight; ++i)
        vs::Backend::Get(*game.engine, silent->base() + "/vaultspire-php/public/scores?limit=10");
    for (int i = 0; i < 30; ++i) game.engine->frame(kFrame);  // connected and waiting
    timeFrames(state, *game.engine, "busy");
    auto idle = microsPer.find("idle");
    if (idle != microsPer.end() && idle->second > 0)
        std::fprintf(stderr,
                     "game frame with %d requests in flight / idle: %.2fx (%.1f us / %.1f us: %.1f us of network a "
                     "frame; goal < 1000 us)\n",
                     kInFlight, microsPer["busy"] / idle->second, microsPer["busy"], idle->second,
                     microsPer["busy"] - idle->second);
    silent.reset();  // its connections close, so the engine's end need not wait out the requests
    game.engine.reset();
}

fs::path scratchFile(const char* name) {
    fs::path p = fs::temp_directory_path() / (std::string("vs_bench_") + name + "_" + std::to_string(::getpid()) + ".sqlite");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
    return p;
}

void removeScratch(const fs::path& p) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
}

void BM_StoreSaves(benchmark::State& state) {
    fs::path file = scratchFile("store");
    {
        vss::SqliteStore store(file.string());
        int i = 0;
        auto start = Clock::now();
        for (auto _ : state) {
            ++i;
            store.save("player" + std::to_string(i % 5000), i);
        }
        microsPer["store"] = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                             static_cast<double>(state.iterations());
        state.counters["saves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    removeScratch(file);
}

void BM_ServerSaves(benchmark::State& state) {
    fs::path file = scratchFile("server");
    {
        vs::test::RealScoreServer server(file);
        httplib::Client client("127.0.0.1", server.port());
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        int i = 0;
        auto start = Clock::now();
        for (auto _ : state) {
            ++i;
            auto reply = client.Get(
                ("/vaultspire-php/public/scores/player" + std::to_string(i % 5000) + "/" + std::to_string(i)).c_str());
            if (!reply || reply->status != 200) state.SkipWithError("a save failed");
        }
        microsPer["server"] = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                              static_cast<double>(state.iterations());
        state.counters["saves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    removeScratch(file);
    auto store = microsPer.find("store");
    if (store != microsPer.end() && store->second > 0)
        std::fprintf(stderr, "server save over HTTP / straight into SQLite: %.2fx (%.0f saves/s over HTTP)\n",
                     microsPer["server"] / store->second, 1e6 / microsPer["server"]);
}

BENCHMARK(BM_GameFrameIdle)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrame20InFlight)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSaves)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerSaves)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
