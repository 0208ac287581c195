/*
 * Runs the benchmark groups and prints their ratios, and holds the timing tools that the
 * benchmarks share. A command's arguments are checked in full before the first group starts; then
 * each chosen group builds and times its own scenes and returns its ratios, which are printed once
 * that group is done. Faults travel as exceptions up to the command, which turns them into an exit
 * code. The table of groups feeds the choice, the help text and the error messages alike, so a new
 * group needs one entry there.
 */
#include "bench/Bench.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "app/AssetsLocation.h"
#include "engine/core/Log.h"

namespace vs::bench {

// Sorts its own copy, so the caller's order stays. An even count takes the upper of the two middle
// values: {1, 2, 3, 4} gives 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

OffscreenSdl::OffscreenSdl() {
    // The final 0 keeps a value that is already set, so a driver chosen in the environment wins.
    // Both must be set before SDL_Init, which reads the video one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
}

// SDL_Quit closes all of SDL at once, so declare this before anything that holds renderers or
// textures: it is then destroyed after them.
OffscreenSdl::~OffscreenSdl() { SDL_Quit(); }

namespace {

// The mean in microseconds over one unbroken batch, which keeps the clock's own cost small beside
// the work. `calls` must be at least 1, as it divides the total.
double timeCalls(const std::function<void()>& fn, int calls) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) fn();
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

// 120 us against 100 us with a ceiling of 1.3 prints as 1.20x, goal <= 1.3x, met.
void print(const Ratio& r) {
    std::printf("%-44s %6.2fx  (goal %s %gx: %s)  %.1f %s / %.1f %s%s%s\n", (r.name + ":").c_str(), r.value(),
                r.atLeast ? ">=" : "<=", r.goal, r.met() ? "met" : "MISSED", r.measured, r.unit.c_str(), r.baseline,
                r.unit.c_str(), r.note.empty() ? "" : "; ", r.note.c_str());
    // Output to a pipe or file is buffered; flushing shows each line while later groups still run.
    std::fflush(stdout);
}
}  // namespace

std::filesystem::path assetsDir() {
    std::filesystem::path dir = findAssetsDir();
    if (dir.empty()) throw std::runtime_error(missingAssetsMessage());
    return dir;
}

// Each round adds one mean per side, and the median then drops a round that something else slowed
// down. A caller with work to do between rounds can ask for one round at a time.
Pair timeInTurns(const std::function<void()>& a, const std::function<void()>& b, int calls, int rounds) {
    std::vector<double> as, bs;
    for (int i = 0; i < rounds; ++i) {
        as.push_back(timeCalls(a, calls));
        bs.push_back(timeCalls(b, calls));
    }
    return {median(as), median(bs)};
}

namespace {

// The benchmark groups that --only picks from, in the order a whole run prints them.
struct Group {
    const char* name;
    const char* what;
    std::function<std::vector<Ratio>(bool quick)> ratios;
};

// Built on first use and returned by reference, so begin() and end() from separate calls belong to
// the same vector.
const std::vector<Group>& groups() {
    static const std::vector<Group> all = {
        {"engine", "an engine frame against a bare Box2D step of the same world",
         [](bool quick) { return std::vector<Ratio>{engineFrameRatio(quick)}; }},
        {"tower", "frames high up against at 10 m (sample tower; gameplay scene at 1,000 and 5,000 m); against a bare world",
         [](bool quick) {
             std::vector<Ratio> all{towerRatio(quick)};
             for (Ratio& r : gameplayClimbRatios(quick)) all.push_back(r);
             return all;
         }},
        {"draw", "a drawn frame, playing and on the start menu, against a bare sprite anchor", drawnFrameRatios},
        {"score", "a frame with score requests in flight; the score server's saves per second", scoreNetworkRatios},
        {"server", "the score server under slow, idle and hostile clients and a thousand saves at once", serverLoadRatios},
        {"workers", "a board read while 4 verify workers are busy; each worker's memory over its runs", workerRatios},
        {"replay", "a 3-minute replay re-simulated, as times real time", replayRatios},
        {"verify", "verifying a 3-minute run in a warm verifier against replay --headless; its memory", verifyRatios},
        {"ghost", "a drawn frame racing one and three ghosts against none; a 3-minute run's ghost track", ghostRatios},
    };
    return all;
}

std::string groupNames(const char* between) {
    std::string names;
    for (const Group& g : groups()) names += (names.empty() ? "" : between) + std::string(g.name);
    return names;
}

void printHelp() {
    std::printf(
        "Times what a player feels against baselines built in the same run; one line per ratio with its goal.\n"
        "Usage: vaultspire bench [--quick] [--only %s]\n\n"
        "Options:\n"
        "  --quick      fewer rounds: a rougher figure in a few seconds\n"
        "  --only NAME  one group of benchmarks:\n",
        groupNames("|").c_str());
    // The width of 7 fits the longest name, "workers"; a longer one would push its description out
    // of line.
    for (const Group& g : groups()) std::printf("                 %-7s %s\n", g.name, g.what);
    std::printf(
        "  -h, --help   this text\n\n"
        "Exit: 0 when every benchmark ran (a missed goal is printed as MISSED), 1 on a fault, 2 on a bad argument.\n");
}

}  // namespace

int runBenchCommand(const std::vector<std::string>& args) {
    bool quick = false;
    std::string only;
    // Handled ahead of the loop, which would reject it as unknown: this is how the memory run's
    // own process is started.
    if (args.size() == 3 && args[0] == "--verify-memory") return verifyMemoryChild(args[1], std::stoi(args[2]));
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            printHelp();
            return 0;
        } else if (args[i] == "--quick") {
            quick = true;
        } else if (args[i] == "--only" && i + 1 < args.size()) {
            // Steps over the name as well. An --only with nothing after it fails the condition
            // above and is reported as unknown.
            only = args[++i];
        } else {
            log::error("bench: unknown argument '" + args[i] + "' (expected --quick, --only " + groupNames("|") + " or --help)");
            return 2;
        }
    }
    auto chosen = std::find_if(groups().begin(), groups().end(), [&](const Group& g) { return only == g.name; });
    // With no --only the search also ends at end(), hence the test for an empty name first.
    if (!only.empty() && chosen == groups().end()) {
        log::error("bench: --only " + only + ": expected one of " + groupNames(", "));
        return 2;
    }
    // The first throw ends the whole run with 1; ratios already printed stay. A missed goal leaves
    // the exit code at 0.
    try {
        for (const Group& g : groups())
            if (only.empty() || only == g.name)
                for (const Ratio& r : g.ratios(quick)) print(r);
    } catch (const std::exception& e) {
        log::error(std::string("bench: ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace vs::bench
