#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vs::bench {

// One measured ratio: the cost of what a player feels against a baseline timed in the same run.
struct Ratio {
    std::string name;     // "engine frame / bare Box2D step"
    double measured = 0;  // microseconds per frame
    double baseline = 0;
    double goal = 0;          // the ratio should stay at or under this
    std::string note;         // what the two sides were (objects alive, pixels)
    std::string unit = "us";  // of `measured` and `baseline`
    bool atLeast = false;     // the goal is a floor (a speed as times real time), not a ceiling
    double value() const { return baseline > 0 ? measured / baseline : 0; }
    bool met() const { return atLeast ? value() >= goal : value() <= goal; }
};

// Microseconds per call of each side, timed in turns (a, b, a, b, ...) so that the machine's
// mood touches both alike, as the median of `rounds` rounds of `calls` calls.
struct Pair {
    double a = 0, b = 0;
};
// The middle value (0 for none).
double median(std::vector<double> v);

// SDL's video for a drawn benchmark, offscreen and without a sound device, while it lives.
struct OffscreenSdl {
    OffscreenSdl();
    ~OffscreenSdl();
    OffscreenSdl(const OffscreenSdl&) = delete;
    OffscreenSdl& operator=(const OffscreenSdl&) = delete;
};

Pair timeInTurns(const std::function<void()>& a, const std::function<void()>& b, int calls, int rounds);

// The engine bench's bare Box2D world (a tower of tiles, bouncing bodies, sensor zones swept by
// code), warmed up: step() is one step of it, the baseline that engine frames are held against.
class BareWorld {
public:
    BareWorld();
    ~BareWorld();
    void step();
    std::string describe() const;  // "1000 tiles, 50 bodies, 20 zones"

private:
    struct Scene;
    std::unique_ptr<Scene> scene_;
    int64_t steps_ = 0;
};

// The game's assets folder, found as the program finds it; throws naming where it looked.
std::filesystem::path assetsDir();

// The benchmarks; each builds its scene and its baseline itself. They throw on a fault.
Ratio engineFrameRatio(bool quick);
Ratio towerRatio(bool quick);
// The shipped gameplay scene high up against low down, and against the bare world.
std::vector<Ratio> gameplayClimbRatios(bool quick);
std::vector<Ratio> drawnFrameRatios(bool quick);
// A run's frame with score requests in flight; the score server's saves.
std::vector<Ratio> scoreNetworkRatios(bool quick);
// The score server under slow, idle and hostile clients and a thousand saves at once.
std::vector<Ratio> serverLoadRatios(bool quick);

// A climb of the gameplay scene by the skilled scripted player on this seed's tower, up to three
// minutes, recorded as the game records it (its saves in dataDir); the replay's text. With
// `waitsWhenLow` he waits on a ledge once down to his last bullets, until the three minutes near.
std::string recordClimb(const std::filesystem::path& dataDir, uint64_t seed, bool waitsWhenLow);
// The first such climb (by seed, waiting when low) that lasts the three minutes; its replay's text.
std::string recordThreeMinuteClimb(const std::filesystem::path& dataDir);
// Ghosts: a drawn frame racing one and three ghosts against one racing none; the ghost track of
// a three-minute run against its 32 KB.
std::vector<Ratio> ghostRatios(bool quick);
// Three minutes of such replays re-simulated in this process, as times real time.
std::vector<Ratio> replayRatios(bool quick);
// The score server's verify workers at work: a board read while 4 verify against one while none
// do; each worker's memory over its runs.
std::vector<Ratio> workerRatios(bool quick);

// Verifying a three-minute run in a warm verifier, against `replay --headless` of the same file;
// the verifier's memory over many runs.
std::vector<Ratio> verifyRatios(bool quick);
// The memory run's own process: verifies FILE `runs` times and prints the resident bytes after
// the first and after the last.
int verifyMemoryChild(const std::string& file, int runs);

// `vaultspire bench [--quick] [--only GROUP]` (the groups: bench --help): prints every ratio with
// its goal. Exit 0 when every benchmark ran (a missed goal is printed, not an error), 1 on a
// fault, 2 on a bad argument.
int runBenchCommand(const std::vector<std::string>& args);

}  // namespace vs::bench
