// A store visit in the real tower: the gameplay scene with its first store built low (the pattern
// at 16 m), the knight put on the ledge beside a door and one shot at its landing; then the walk
// in, the hold in the doorway while the camera looks into the room, the offer, the first button
// and its confirmation, and one shot back out into the shaft.
#include <gtest/gtest.h>
#include <ostream>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/play/PlayRun.h"
#include "tests/play/StorePaths.h"

using nlohmann::json;

namespace {

using namespace vs::play;

constexpr int kFrames = 420;
constexpr int kPicked = 300, kConfirmed = 310, kShotOut = 320;

struct Door {
    const char* name;
    const char* toward;    // the control that shoots him at the landing
    const char* back;      // and the one that shoots him home again
    const char* landings;  // the tag of the landings he walks in from
    float side;            // +1 right, -1 left
};
void PrintTo(const Door& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class TowerStorePlayTest : public vs::play::PlayRun, public ::testing::WithParamInterface<Door> {
protected:
    std::vector<json> visit(const Door& door) {
        // A player who has seen the tutorial: GameStart starts the run at once.
        vs::play::fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "settings.json") << R"({"tutorialShown": 1})";
        std::string x = door.side > 0 ? "3.5" : "-3.5";
        std::string input = std::string("0 call World.World.GameStart\n") +
                            // on the ledge beside a door of the store pattern at 16 m, short of its
                            // landing, one heart down
                            "5 set Knight.position=" + x + ",21.2\n" + "6 set Knight.Hearts.currentHearts=2\n" + "30 press " +
                            door.toward + "\n" + "33 release " + door.toward + "\n" + std::to_string(kPicked) +
                            " click PowerUpButton0\n" + std::to_string(kConfirmed) + " click ConfirmPowerUpButton\n" +
                            std::to_string(kShotOut) + " press " + door.back + "\n" + std::to_string(kShotOut + 10) +
                            " release " + door.back + "\n";
        std::vector<std::string> watches = {
            kKnight,    kCanMove,    kWalk,   kBrowsing,    kLost,
            kBullets,   kMaxBullets, kHearts, kMaxHearts,   kPanel,
            kOfferName, kCatalogue,  kCamera, kCameraStore, std::string("count:") + door.landings};
        for (const char* e : kEffects) watches.emplace_back(e);
        return play(input, kFrames, watches, "--scene gameplay --set World.PatternGenerator.storePerPattern=1");
    }
};

int firstFrame(const std::vector<json>& trace, const char* path, const json& value, int from = 0) {
    for (size_t f = static_cast<size_t>(from); f < trace.size(); ++f)
        if (trace[f][path] == value) return static_cast<int>(f);
    return -1;
}

double x(const json& frame) { return frame[kKnight][0].get<double>(); }

TEST_P(TowerStorePlayTest, WalksInThroughTheDoorTakesTheFirstOfferAndFliesBackOut) {
    const Door door = GetParam();
    std::vector<json> trace = visit(door);
    ASSERT_EQ(trace.size(), static_cast<size_t>(kFrames));
    const std::string landings = std::string("count:") + door.landings;
    auto at = [&](int f) -> const json& { return trace[static_cast<size_t>(f)]; };

    // The landing catches him in flight: control taken, walked toward the room, its landings gone.
    int landed = firstFrame(trace, kCanMove, false, 10);
    ASSERT_GT(landed, 30) << "the shot never reached the landing";
    EXPECT_EQ(at(landed)[kWalk][0].get<double>(), 2.0 * door.side);
    EXPECT_EQ(at(landed)[landings].get<int>(), at(landed - 1)[landings].get<int>() - 1);

    // The entrance: reached on the walk, he steps back into the doorway and is held there.
    int entered = firstFrame(trace, kBrowsing, true);
    ASSERT_GT(entered, landed) << "the walk never reached the entrance";
    for (int f = landed; f < entered; ++f) ASSERT_FALSE(at(f)[kLost].get<bool>()) << "frame " << f;
    double walked = (x(at(entered - 1)) - x(at(entered - 31))) /
                    (at(entered - 1)["time"].get<double>() - at(entered - 31)["time"].get<double>());
    EXPECT_NEAR(walked, 2.0 * door.side, 0.1) << "the last half second of the walk, in units a second";
    const json held = at(entered)[kKnight];
    EXPECT_NEAR(std::fabs(held[0].get<double>()), 6.6, 0.1) << "held in the doorway";
    EXPECT_EQ(at(entered)[kCameraStore], "Stage") << "the camera turns to the room beside the tower";

    int opened = firstFrame(trace, kPanel, true);
    ASSERT_GT(opened, entered) << "the offer never opened";
    ASSERT_LT(opened, kPicked) << "the input taps the offer before it is open";
    EXPECT_NEAR(at(opened)["time"].get<double>() - at(entered)["time"].get<double>(), 1.5, 1.0 / 60);
    // The room framed with its doorway: the knight in view on its shaft side.
    EXPECT_NEAR(at(opened)[kCamera][0].get<double>(), 13.0 * door.side, 0.1);
    // The clean-up zone below the camera leaves the room's floor alone: he stays where he is.
    for (int f = entered; f < kConfirmed; ++f) {
        ASSERT_EQ(at(f)[kKnight], held) << "frame " << f << ": held still on the room's floor";
        ASSERT_FALSE(at(f)[kCanMove].get<bool>()) << "frame " << f;
        ASSERT_FALSE(at(f)[kLost].get<bool>()) << "frame " << f;
    }

    // Button 0 shows its power-up by name; confirming it counts that entry and applies its effect.
    std::string offered = at(kPicked + 1)[kOfferName];
    const json& before = at(kPicked)[kCatalogue];
    const json& after = at(kConfirmed)[kCatalogue];
    int chosen = -1, count = 0, limit = 0;
    for (const json& entry : before)
        if (entry["powerUpName"] == offered) {
            chosen = entry["id"].get<int>();
            count = entry["currentTotalSelected"].get<int>();
            limit = entry["limit"].get<int>();
        }
    ASSERT_GE(chosen, 0) << "button 0 offers \"" << offered << "\", which is not in the catalogue";
    ASSERT_LE(chosen, 5);
    bool counted = false, stillOffered = false;
    for (const json& entry : after)
        if (entry["id"] == chosen) {
            stillOffered = true;
            counted = entry["currentTotalSelected"].get<int>() == count + 1;
        }
    EXPECT_TRUE(count + 1 >= limit ? !stillOffered : counted) << "id " << chosen << " counted once";
    EXPECT_EQ(after.size(), before.size() - (count + 1 >= limit ? 1 : 0));
    for (int id = 0; id <= 5; ++id)
        EXPECT_EQ(trace.back()[kEffects[id]] != trace.front()[kEffects[id]], id == chosen)
            << kEffects[id] << " after taking id " << chosen;
    const json was = trace.front()[kEffects[chosen]], is = trace.back()[kEffects[chosen]];
    if (chosen == 3 || chosen == 4) {
        EXPECT_EQ(is, true) << kEffects[chosen];
    } else {
        const double step[] = {2, -0.1, 1, 0, 0, 1};  // more bullets, a shorter period, a pellet, a fuse
        EXPECT_NEAR(is.get<double>() - was.get<double>(), step[chosen], 1e-5) << kEffects[chosen];
    }

    // Leaving: a heart back, the gun full to its new maximum, control and camera his again.
    const json& left = at(kConfirmed);
    EXPECT_FALSE(left[kPanel].get<bool>());
    EXPECT_FALSE(left[kBrowsing].get<bool>());
    EXPECT_TRUE(left[kCanMove].get<bool>());
    EXPECT_EQ(left[kHearts], left[kMaxHearts]);
    EXPECT_EQ(left[kBullets], left[kMaxBullets]);
    EXPECT_TRUE(left[kCameraStore].is_null());

    // One shot carries him out of the doorway and back into the shaft, in view of the camera.
    int home = -1;
    for (int f = kShotOut; f < kFrames && home < 0; ++f)
        if (std::fabs(x(at(f))) < 5.5 && !at(f)[kLost].get<bool>()) home = f;
    ASSERT_GT(home, 0) << "still in the store at the end";
    EXPECT_LT(at(home)["time"].get<double>() - at(kShotOut)["time"].get<double>(), 1.0);
    EXPECT_LT(std::fabs(at(home)[kCamera][0].get<double>()), 1.0) << "the camera back over the shaft";
}

// An empty gun on a store's ledge is a refill on its way: he is walked in, as a tap would take
// him, and leaves full. Off the ledge the same empty gun still loses the run.
struct EmptyGun {
    const char* name;
    const char* at;  // where he is put down, gun empty
    bool walksIn;
};
void PrintTo(const EmptyGun& row, std::ostream* os) { *os << row.name; }

class TowerStoreDoorPlayTest : public vs::play::PlayRun, public ::testing::WithParamInterface<EmptyGun> {};

TEST_P(TowerStoreDoorPlayTest, AnEmptyGunOnAStoresLedgeWalksHimInInsteadOfLosing) {
    const EmptyGun row = GetParam();
    vs::play::fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.json") << R"({"tutorialShown": 1})";
    const std::string input = std::string("0 call World.World.GameStart\n") + "5 set Knight.position=" + row.at + "\n" +
                              "6 set Knight.Bullet.bullets=0\n" + "330 click PowerUpButton0\n" +
                              "340 click ConfirmPowerUpButton\n";
    std::vector<json> trace = play(input, 400, {kKnight, kLost, kBrowsing, kPanel, kBullets, kMaxBullets, kCanMove},
                                   "--scene gameplay --set World.PatternGenerator.storePerPattern=1");
    ASSERT_EQ(trace.size(), 400u);
    const int entered = firstFrame(trace, kBrowsing, true);
    const int lost = firstFrame(trace, kLost, true);
    if (!row.walksIn) {
        EXPECT_GT(lost, 0) << "an empty gun on the ground away from a store loses";
        EXPECT_LT(entered, 0);
        return;
    }
    EXPECT_LT(lost, 0) << "lost at frame " << lost << ", beside a refill";
    ASSERT_GT(entered, 0) << "never walked in";
    EXPECT_LT(trace[static_cast<size_t>(entered)]["time"].get<double>(), 3.0) << "walked in at once, at the walk's pace";
    ASSERT_GT(firstFrame(trace, kPanel, true), entered) << "the offer opens as for any visit";
    const json& left = trace[345];
    EXPECT_TRUE(left[kCanMove].get<bool>());
    EXPECT_EQ(left[kBullets], left[kMaxBullets]) << "he leaves with a full gun";
}

INSTANTIATE_TEST_SUITE_P(Ledges, TowerStoreDoorPlayTest,
                         ::testing::Values(EmptyGun{"RightLedge", "4.5,21.2", true}, EmptyGun{"LeftLedge", "-4.5,21.2", true},
                                           EmptyGun{"TowerFloor", "0,0.6", false}),
                         [](const ::testing::TestParamInfo<EmptyGun>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Doors, TowerStorePlayTest,
                         ::testing::Values(Door{"Right", "right", "left", "StoreLandingRight", 1},
                                           Door{"Left", "left", "right", "StoreLandingLeft", -1}),
                         [](const ::testing::TestParamInfo<Door>& info) { return std::string(info.param.name); });

}  // namespace
