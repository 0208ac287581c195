// A store visit as a player has it: the built `vaultspire run` on a scene with a store built low
// on the right, an input file that climbs in, picks the first offer and flies out again, and the
// trace read back frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/play/PlayRun.h"
#include "tests/play/StorePaths.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using namespace vs::play;

constexpr const char* kScene = VS_FIXTURES "/shop/scenes/store.json";
// Right toward the ledge, off the controls once the landing has them, the first offer, its
// confirmation, and then left, out of the store and back into the shaft.
constexpr const char* kVisit =
    "0 call World.World.GameStart\n"
    "3 press right\n"
    "40 release right\n"
    "360 click PowerUpButton0\n"
    "370 click ConfirmPowerUpButton\n"
    "380 press left\n"
    "420 release left\n";
constexpr int kFrames = 480;
constexpr int kPicked = 360, kConfirmed = 370;

const char* const kLandings = "count:StoreLandingRight";

// The fixture scene with its store built low on the right.
class StorePlayTest : public vs::play::PlayRun {
protected:
    std::vector<json> play(const std::string& input, int frames, const std::vector<std::string>& watches) {
        return PlayRun::play(input, frames, watches, "--scene " + vs::play::quoted(kScene));
    }
};

int firstFrame(const std::vector<json>& trace, const char* path, const json& value) {
    for (size_t f = 0; f < trace.size(); ++f)
        if (trace[f][path] == value) return static_cast<int>(f);
    return -1;
}

TEST_F(StorePlayTest, ClimbsIntoTheStorePicksAPowerUpAndLeavesWithIt) {
    std::vector<std::string> watches = {kKnight,   kCanMove, kWalk,      kBrowsing, kPanel,
                                        kLandings, kCamera,  kCatalogue, kBullets,  kMaxBullets};
    for (const char* e : kEffects) watches.emplace_back(e);
    std::vector<json> trace = play(kVisit, kFrames, watches);
    ASSERT_EQ(trace.size(), static_cast<size_t>(kFrames));

    // The landing: control taken, walked right at 2 units a second, both landings gone.
    int landed = firstFrame(trace, kCanMove, false);
    ASSERT_GT(landed, 3) << "the knight never reached the landing";
    EXPECT_EQ(trace[static_cast<size_t>(landed)][kWalk][0], 2.0);
    EXPECT_EQ(trace[static_cast<size_t>(landed) + 1][kLandings], 0);

    // The entrance: held still, the camera on the store piece (7.5) plus (14 - 1) / 2.
    int entered = firstFrame(trace, kBrowsing, true);
    ASSERT_GT(entered, landed) << "the knight never reached the entrance";
    int opened = firstFrame(trace, kPanel, true);
    ASSERT_GT(opened, entered) << "the offer never opened";
    ASSERT_LT(opened, kPicked) << "the input taps the offer before it is open";
    double waited =
        trace[static_cast<size_t>(opened)]["time"].get<double>() - trace[static_cast<size_t>(entered)]["time"].get<double>();
    EXPECT_NEAR(waited, 1.5, 1.0 / 60) << "the offer opens 1.5 s after the entry";
    const json& held = trace[static_cast<size_t>(entered)][kKnight];
    for (int f = entered; f < kConfirmed; ++f) {
        ASSERT_EQ(trace[static_cast<size_t>(f)][kKnight], held) << "frame " << f << ": held still while browsing";
        ASSERT_EQ(trace[static_cast<size_t>(f)][kCanMove], false) << "frame " << f;
    }
    EXPECT_NEAR(trace[static_cast<size_t>(opened)][kCamera][0].get<double>(), 14, 0.1);

    // The confirmation: one entry counted, its effect alone in force, the gun full, control back.
    const json& before = trace[static_cast<size_t>(kPicked)];
    const json& after = trace[static_cast<size_t>(kConfirmed)];
    EXPECT_EQ(after[kPanel], false);
    EXPECT_EQ(after[kBrowsing], false);
    EXPECT_EQ(after[kCanMove], true);
    EXPECT_EQ(after[kBullets], after[kMaxBullets]);
    int chosen = -1;
    for (const json& entry : before[kCatalogue]) {
        bool counted = true;
        for (const json& now : after[kCatalogue])
            if (now["id"] == entry["id"]) counted = now["currentTotalSelected"] != entry["currentTotalSelected"];
        if (counted) {
            EXPECT_EQ(chosen, -1) << "a second power-up was taken";
            chosen = entry["id"].get<int>();
        }
    }
    ASSERT_GE(chosen, 0) << "no power-up was taken";
    ASSERT_LE(chosen, 5);
    for (int id = 0; id <= 5; ++id)
        EXPECT_EQ(trace.back()[kEffects[id]] != trace.front()[kEffects[id]], id == chosen)
            << kEffects[id] << " after taking id " << chosen;

    // Leaving: the controls fly him back out of the store into the shaft, the camera with him.
    const json& last = trace.back();
    EXPECT_LT(last[kKnight][0].get<double>(), 6) << "back inside the shaft";
    EXPECT_LT(std::fabs(last[kCamera][0].get<double>()), 1) << "the camera back on the centre line";
}

}  // namespace
