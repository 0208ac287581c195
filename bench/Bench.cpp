#include "bench/Bench.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "app/AssetsLocation.h"
#include "engine/core/Log.h"

namespace vs::bench {

namespace {
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timeCalls(const std::function<void()>& fn, int calls) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) fn();
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

void print(const Ratio& r) {
    std::printf("%-44s %6.2fx  (goal <= %.1fx: %s)  %.1f %s / %.1f %s%s%s\n", (r.name + ":").c_str(), r.value(),
                r.goal, r.met() ? "met" : "MISSED", r.measured, r.unit.c_str(), r.baseline, r.unit.c_str(),
                r.note.empty() ? "" : "; ", r.note.c_str());
    std::fflush(stdout);
}
}  // namespace

std::filesystem::path assetsDir() {
    std::filesystem::path dir = findAssetsDir();
    if (dir.empty()) throw std::runtime_error(missingAssetsMessage());
    return dir;
}

Pair timeInTurns(const std::function<void()>& a, const std::function<void()>& b, int calls, int rounds) {
    std::vector<double> as, bs;
    for (int i = 0; i < rounds; ++i) {
        as.push_back(timeCalls(a, calls));
        bs.push_back(timeCalls(b, calls));
    }
    return {median(as), median(bs)};
}

int runBenchCommand(const std::vector<std::string>& args) {
    bool quick = false;
    std::string only;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--quick") {
            quick = true;
        } else if (args[i] == "--only" && i + 1 < args.size()) {
            only = args[++i];
        } else {
            log::error("bench: unknown argument '" + args[i] +
                       "' (expected --quick or --only engine|tower|draw|score|server)");
            return 2;
        }
    }
    if (!only.empty() && only != "engine" && only != "tower" && only != "draw" && only != "score" && only != "server") {
        log::error("bench: --only " + only + ": expected engine, tower, draw, score or server");
        return 2;
    }
    try {
        if (only.empty() || only == "engine") print(engineFrameRatio(quick));
        if (only.empty() || only == "tower") print(towerRatio(quick));
        if (only.empty() || only == "draw")
            for (const Ratio& r : drawnFrameRatios(quick)) print(r);
        if (only.empty() || only == "score")
            for (const Ratio& r : scoreNetworkRatios(quick)) print(r);
        if (only.empty() || only == "server")
            for (const Ratio& r : serverLoadRatios(quick)) print(r);
    } catch (const std::exception& e) {
        log::error(std::string("bench: ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace vs::bench
