// The difficulty check: a scripted player climbs the real gameplay scene headless over many
// seeds, and the heights reached and the runs' lengths are printed (median, spread, how and
// where runs ended).
//   vaultspire-difficulty [--player skilled|novice|both] [SEEDS] [FIRST_SEED] [SECONDS]
//   (defaults: skilled, 60 seeds from 1, up to 90 s each)
// The skilled player sees the whole tower and never mistimes a tap: its median is a ceiling for
// careful play. The novice plays like someone on their first climbs: its figures are the ones
// a newcomer meets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/RegisterEngine.h"
#include "engine/core/Log.h"
#include "game/RegisterGame.h"
#include "tools/difficulty/Climb.h"
#include "tools/difficulty/NovicePlayer.h"
#include "tools/difficulty/SkilledPlayer.h"

namespace {

template <class T>
T percentile(std::vector<T> v, double q) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1)));
    return v[i];
}

std::unique_ptr<difficulty::Player> makePlayer(const std::string& kind, uint64_t seed) {
    if (kind == "novice") return std::make_unique<difficulty::NovicePlayer>(seed);
    return std::make_unique<difficulty::SkilledPlayer>();
}

void report(const std::string& kind, int seeds, int first, float seconds) {
    std::vector<int> heights;
    std::vector<float> lengths;
    std::map<std::string, int> ends;
    std::map<int, int> endBands;  // runs ended in each 10 m band
    int shops = 0;
    for (int s = first; s < first + seeds; ++s) {
        difficulty::Climb climb(static_cast<uint64_t>(s));
        auto player = makePlayer(kind, static_cast<uint64_t>(s));
        difficulty::Run r = climb.play(*player, seconds);
        if (std::getenv("VS_DIFFICULTY_RUNS"))
            std::fprintf(stderr, "%s seed %d: %d m, %.1f s, %s, %d shots, %d bullets won by kills, %d by %d shops\n",
                         kind.c_str(), s, r.height, static_cast<double>(r.seconds), r.end.c_str(), r.shots, r.won, r.refilled,
                         r.shops);
        heights.push_back(r.height);
        lengths.push_back(r.seconds);
        ++ends[r.end];
        ++endBands[r.height / 10 * 10];
        shops += r.shops;
    }
    std::printf("%s player, %d seeds from %d, up to %.0f s each\n", kind.c_str(), seeds, first, static_cast<double>(seconds));
    std::printf("height m: median %d  p25 %d  p75 %d  min %d  max %d\n", percentile(heights, 0.5), percentile(heights, 0.25),
                percentile(heights, 0.75), percentile(heights, 0.0), percentile(heights, 1.0));
    std::printf("run s: median %.1f  p25 %.1f  p75 %.1f  min %.1f  max %.1f\n", static_cast<double>(percentile(lengths, 0.5)),
                static_cast<double>(percentile(lengths, 0.25)), static_cast<double>(percentile(lengths, 0.75)),
                static_cast<double>(percentile(lengths, 0.0)), static_cast<double>(percentile(lengths, 1.0)));
    std::printf("runs ended by:");
    for (const auto& [why, n] : ends) std::printf("  %s %d", why.c_str(), n);
    std::printf("\nshops visited: %.2f a run\nwhere runs ended:\n", static_cast<double>(shops) / seeds);
    for (const auto& [band, n] : endBands)
        std::printf("  %3d-%3d m  %s %d\n", band, band + 9, std::string(static_cast<size_t>(n), '#').c_str(), n);
}

}  // namespace

int main(int argc, char** argv) {
    std::string kind = "skilled";
    std::vector<const char*> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--player") == 0 && i + 1 < argc)
            kind = argv[++i];
        else
            numbers.push_back(argv[i]);
    }
    const int seeds = numbers.size() > 0 ? std::atoi(numbers[0]) : 60;
    const int first = numbers.size() > 1 ? std::atoi(numbers[1]) : 1;
    const float seconds = numbers.size() > 2 ? static_cast<float>(std::atof(numbers[2])) : 90.0f;
    const bool known = kind == "skilled" || kind == "novice" || kind == "both";
    if (!known || seeds < 1 || seconds <= 0 || numbers.size() > 3) {
        std::fprintf(stderr,
                     "usage: vaultspire-difficulty [--player skilled|novice|both] [SEEDS >= 1] [FIRST_SEED] [SECONDS > 0]\n");
        return 2;
    }
    vs::registerEngineTypes();
    vs::registerGameTypes();
    vs::log::setSink([](const std::string&) {});  // the game's own lines would drown the figures
    for (const char* k : {"skilled", "novice"}) {
        if (kind != "both" && kind != k) continue;
        report(k, seeds, first, seconds);
    }
    return 0;
}
