// Verifying a submitted run: a three-minute climb of the gameplay scene by the scripted player,
// recorded as the game records it, then verified by one warm verifier, against `vaultspire
// replay --headless` of the same file as a process. And the verifier's memory: a fresh process
// verifying the run a thousand times, against the 64 MB a worker may take.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AssetsLocation.h"
#include "app/PlayerInput.h"
#include "app/Runner.h"
#include "bench/Bench.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/GameModules.h"
#include "game/player/CharacterController2D.h"
#include "game/services/Recorder.h"
#include "tools/difficulty/Climb.h"
#include "tools/difficulty/SkilledPlayer.h"
#include "verify/RunBudget.h"
#include "verify/Verifier.h"

namespace vs::bench {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr uint32_t kRunFrames = 3 * 60 * 60;  // three minutes at 60 frames a second
constexpr double kFrame = 1.0 / 60;
const VerifyLimits kLimits{216'000, 60.0, 256u << 20};
constexpr int kWarmRuns = 10;

fs::path assets() {
    fs::path dir = findAssetsDir();
    if (dir.empty()) throw std::runtime_error("no assets/ found");
    return dir;
}

}  // namespace

// The skilled scripted player's climb, its holds as the arrow keys a player presses. With
// `waitsWhenLow`, down to his last bullets he stops and waits on the ledge he comes to, as a
// careful player does, and near the three minutes he fires what is left and loses the run.
// Returns the replay the game wrote.
std::string recordClimb(const fs::path& dataDir, uint64_t seed, bool waitsWhenLow) {
    EngineConfig config;
    config.assetsDir = assets();
    config.dataDir = dataDir;
    config.seed = seed;
    GameEngine engine(config);
    engine.settings().setInt("tutorialShown", 1);
    Recorder& recorder = engine.module<Recorder>();
    recorder.attach(60);
    loadStartScene(engine, (config.assetsDir / "scenes" / "gameplay.json").string());
    difficulty::SkilledPlayer player;
    const char* held = nullptr;
    for (uint32_t frame = 0; recorder.lastReplay().empty() && frame < kRunFrames * 2; ++frame) {
        engine.startPending();
        if (frame == 1) playerAction(engine, json::array({"input", "click StartButton"}));
        auto* controller = engine.find("Knight")->get<CharacterController2D>();
        const difficulty::Sight sight = difficulty::look(engine, player.seesOnlyTheScreen());
        const bool waiting = waitsWhenLow && sight.bullets <= 3 && frame < kRunFrames - 120;
        int side = player.hold(sight);
        if (frame < 2 || !controller->canMove || controller->inLosingScreen || waiting) side = 0;
        const char* hold = side < 0 ? "left" : side > 0 ? "right" : nullptr;
        if (held && hold != held) playerAction(engine, json::array({"key", held, false}));
        if (hold && hold != held) playerAction(engine, json::array({"key", hold, true}));
        held = hold;
        if (engine.find("PowerUpPanel"))
            for (const char* button : {"PowerUpButton0", "ConfirmPowerUpButton"})
                if (engine.find(button)) playerAction(engine, json::array({"input", std::string("click ") + button}));
        recorder.frameStarting(static_cast<float>(kFrame));
        engine.frame(static_cast<float>(kFrame));
    }
    if (recorder.lastReplay().empty()) throw std::runtime_error("the scripted climb was never lost");
    std::ifstream in(recorder.lastReplay(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

double gameSeconds(const json& replay) {
    return static_cast<double>(replay["frames"].get<uint32_t>()) / replay["fps"].get<double>();
}

struct Climbs {
    std::string threeMinutes;  // the first tower, by seed, on which he waits out about three minutes on a ledge
    std::string shortest;      // the shortest climb on the way there (an enemy or a fall ends most waits sooner)
};

Climbs recordClimbs(const fs::path& dataDir) {
    Climbs climbs;
    const double goal = kRunFrames * kFrame;
    double closest = 1e9;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        fs::remove_all(dataDir);
        std::string text = recordClimb(dataDir, seed, true);
        const double seconds = gameSeconds(json::parse(text));
        if (climbs.shortest.empty() || seconds < gameSeconds(json::parse(climbs.shortest))) climbs.shortest = text;
        if (std::abs(seconds - goal) < closest) {
            closest = std::abs(seconds - goal);
            climbs.threeMinutes = text;
        }
        if (closest <= 10) return climbs;
    }
    if (closest > 60) throw std::runtime_error("no scripted climb lasted about three minutes");
    return climbs;
}

}  // namespace

std::string recordThreeMinuteClimb(const fs::path& dataDir) { return recordClimbs(dataDir).threeMinutes; }

namespace {

// The program beside this one: `vaultspire`, whichever of the two runs the bench.
fs::path gameProgram() {
    fs::path self = fs::read_symlink("/proc/self/exe");
    return self.filename() == "vaultspire" ? self : self.parent_path() / "vaultspire";
}

// CPU seconds, not wall time: on a shared machine the two sides wait alike for a core, and the
// goal is a speed on one core. Children's time counts those that ended and were waited for.
double childrenCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(r.ru_utime) + seconds(r.ru_stime);
}

// `vaultspire replay FILE --headless` as a whole process: its CPU time, process start included.
double replayProcessCpuSeconds(const fs::path& file) {
    std::string cmd = "'" + gameProgram().string() + "' replay '" + file.string() + "' --headless >/dev/null 2>&1";
    double before = childrenCpuSeconds();
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("replay --headless failed: " + cmd);
    return childrenCpuSeconds() - before;
}

}  // namespace

int verifyMemoryChild(const std::string& file, int runs) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto quiet = log::setSink([](const std::string&) {});
    Verifier verifier(assets().string());
    size_t warmed = 0;
    for (int i = 0; i < runs; ++i) {
        VerifyResult r = verifier.verify(text, kLimits);
        if (r.status != VerifyResult::Status::Verified) {
            log::setSink(quiet);
            log::error("bench: the climb was not verified: " + r.reason);
            return 1;
        }
        if (i == kWarmRuns - 1) warmed = RunBudget::residentBytes();
    }
    log::setSink(quiet);
    std::printf("%zu %zu\n", warmed, RunBudget::residentBytes());
    return 0;
}

std::vector<Ratio> verifyRatios(bool quick) {
    fs::path dir = fs::temp_directory_path() / ("vs_bench_verify_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    registerAllTypes();
    auto quiet = log::setSink([](const std::string&) {});
    Climbs climbs;
    try {
        climbs = recordClimbs(dir / "data");
    } catch (...) {
        log::setSink(quiet);
        fs::remove_all(dir);
        throw;
    }
    log::setSink(quiet);
    const std::string& text = climbs.threeMinutes;
    if (const char* keep = std::getenv("VS_BENCH_KEEP_CLIMB")) std::ofstream(keep, std::ios::binary) << text;
    fs::path file = dir / "climb.json";
    std::ofstream(file, std::ios::binary) << text;
    fs::path shortFile = dir / "short.json";
    std::ofstream(shortFile, std::ios::binary) << climbs.shortest;
    json replay = json::parse(text);
    const double game = gameSeconds(replay);

    const int times = quick ? 2 : 5;
    quiet = log::setSink([](const std::string&) {});
    Verifier verifier(assets().string());
    VerifyResult first = verifier.verify(text, kLimits);
    double warm = 1e9, process = 1e9;
    // In turns, the best of each.
    for (int i = 0; i < times; ++i) {
        process = std::min(process, replayProcessCpuSeconds(file));
        double start = RunBudget::threadCpuSeconds();
        verifier.verify(text, kLimits);
        warm = std::min(warm, RunBudget::threadCpuSeconds() - start);
    }
    log::setSink(quiet);
    if (first.status != VerifyResult::Status::Verified) {
        fs::remove_all(dir);
        throw std::runtime_error("the climb was not verified: " + first.reason);
    }

    // Memory: a fresh process that verifies the shortest climb again and again.
    const int runs = quick ? 100 : 1000;
    std::string cmd = "'" + fs::read_symlink("/proc/self/exe").string() + "' " +
                      (fs::read_symlink("/proc/self/exe").filename() == "vaultspire" ? "bench " : "") + "--verify-memory '" +
                      shortFile.string() + "' " + std::to_string(runs);
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        if (pclose(pipe) != 0) out.clear();
    }
    fs::remove_all(dir);
    size_t warmed = 0, afterAll = 0;
    if (std::sscanf(out.c_str(), "%zu %zu", &warmed, &afterAll) != 2) throw std::runtime_error("the memory run failed");

    char note[200];
    std::snprintf(note, sizeof note,
                  "%.0f s climbed to %d m; replay --headless of the same file: %.0fx real time (%.3f s); CPU time", game,
                  first.height, game / process, process);
    std::vector<Ratio> ratios;
    Ratio speed{"warm verify of a 3-min run, x real time", game, warm, 1000, note};
    speed.atLeast = true;
    speed.unit = "s";
    ratios.push_back(speed);
    const double mb = 1 << 20;
    Ratio memory{"verifier memory after " + std::to_string(runs) + " runs / 64 MB", static_cast<double>(afterAll) / mb, 64, 1.0,
                 "resident, a process of its own"};
    memory.unit = "MB";
    Ratio flat{"verifier memory after " + std::to_string(runs) + " runs / after " + std::to_string(kWarmRuns),
               static_cast<double>(afterAll) / mb, static_cast<double>(warmed) / mb, 1.05,
               "flat once warm (the first runs fill the allocator's caches)"};
    flat.unit = "MB";
    ratios.push_back(memory);
    ratios.push_back(flat);
    return ratios;
}

}  // namespace vs::bench
