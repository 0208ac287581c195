// The core run as a player has it: the built `vaultspire run` with an input file, a fresh save
// folder, and the trace read back frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/play/PlayRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A first-time player: START, through both tutorial pages (PLAY starts the run), then holds right.
constexpr const char* kStartAndHoldRight =
    "0 call World.World.GameStart\n"
    "1 click NextButton\n"
    "2 click PlayButton\n"
    "3 press right\n";
// Must match the frame of "press right" in the script above. Traces are indexed by frame, so the
// entry at kFirstHeldFrame - 1 is the last state before he can fire.
constexpr int kFirstHeldFrame = 3;

using CoreRunPlayTest = vs::play::PlayRun;

// Each path serves twice, in the list handed to play() and as the key into a trace frame, so a
// test can read only the paths it asked for.
const char* const kBullets = "Player.Bullet.bullets";
const char* const kTimer = "Player.CharacterController2D.shotTimer";
const char* const kKnight = "Knight.position";
const char* const kEnemies = "count:Enemy";

// Index 1 of the position array is y. The frame must come from a play() call that watched kKnight.
float height(const json& frame) { return frame[kKnight][1].get<float>(); }

TEST_F(CoreRunPlayTest, HoldingRightClimbsOneBulletPerShot) {
    const int released = kFirstHeldFrame + 120;  // two seconds
    // The twenty frames after the release are there to show that firing stops with the key.
    std::vector<json> trace = play(std::string(kStartAndHoldRight) + std::to_string(released) + " release right\n", released + 20,
                                   {kKnight, kBullets, kTimer, kEnemies});
    ASSERT_EQ(trace.size(), static_cast<size_t>(released + 20));

    float start = height(trace[kFirstHeldFrame - 1]);
    float top = start;
    int shots = 0;
    for (int f = kFirstHeldFrame; f < static_cast<int>(trace.size()); ++f) {
        const json& now = trace[static_cast<size_t>(f)];
        const json& before = trace[static_cast<size_t>(f - 1)];
        top = std::max(top, height(now));
        // A kill in the tower pays bullets back; such frames say nothing about the shots.
        if (now[kEnemies].get<int>() < before[kEnemies].get<int>()) continue;
        // A shot shows as a drop between neighbouring frames, while the conditions that allow it
        // are read from the earlier one: timer 0 and 10 bullets before, 9 now, gives spent 1.
        int spent = before[kBullets].get<int>() - now[kBullets].get<int>();
        // Held, he fires whenever the timer has run out and a bullet is left; never otherwise.
        bool ready = f < released && before[kTimer].get<float>() == 0 && before[kBullets].get<int>() > 0;
        EXPECT_EQ(spent, ready ? 1 : 0) << "frame " << f;
        if (spent == 1) {
            ++shots;
            // A restarted timer makes ready false for the next frame, so two shots in a row would
            // fail the check above.
            EXPECT_GT(now[kTimer].get<float>(), 0) << "frame " << f;
        }
    }
    EXPECT_EQ(trace[kFirstHeldFrame][kBullets], 9) << "the first frame held fires";
    // A lower bound, since shots in the skipped kill frames are not counted.
    EXPECT_GE(shots, 5);
    EXPECT_GT(top, start + 5) << "shots throw him up the shaft";
}

TEST_F(CoreRunPlayTest, RunningDryOnTheFloorLosesAndStoresTheHeight) {
    const char* const kLoseScreen = "LoseScreen.active";
    const char* const kHeight = "World.Scoring.maxHeight";
    const char* const kGrounded = "Player.CharacterController2D.m_Grounded";
    // One shot left, fired from the floor: he lands with none and the run is lost there.
    std::vector<json> trace = play(std::string(kStartAndHoldRight) +
                                       "3 set Player.Bullet.bullets=1\n"
                                       "6 release right\n",
                                   600, {kLoseScreen, kBullets, kHeight, kGrounded});
    ASSERT_EQ(trace.size(), 600u);

    int lostAt = -1;
    for (int f = 0; f < 600; ++f) {
        bool shown = trace[static_cast<size_t>(f)][kLoseScreen].get<bool>();
        // Latches the first frame that shows the lose screen; from then on each later frame must
        // show it too.
        if (lostAt < 0 && shown) lostAt = f;
        if (lostAt >= 0) {
            EXPECT_TRUE(shown) << "frame " << f << ": the lose screen stays";
        }
    }
    ASSERT_GE(lostAt, 0) << "the run was not lost";
    const json& lost = trace[static_cast<size_t>(lostAt)];
    EXPECT_EQ(lost[kBullets], 0);
    EXPECT_TRUE(lost[kGrounded].get<bool>());
    // Within this test the name now means this number and hides the height() function above.
    int height = lost[kHeight].get<int>();
    EXPECT_GT(height, 0);
    json stored = saved();
    // The default of -1 can never equal a height above 0, so a save without the key fails instead
    // of passing by chance.
    EXPECT_EQ(stored.value("meters", -1), height) << stored.dump();
    EXPECT_EQ(stored.value("tutorialShown", 0), 1) << "PLAY marked the tutorial seen";
}

TEST_F(CoreRunPlayTest, EndingTheProgramMidClimbKeepsTheHeight) {
    const char* const kHeight = "World.Scoring.maxHeight";
    const char* const kLost = "Player.Bullet.lost";
    std::vector<json> trace = play(std::string(kStartAndHoldRight) + "100 release right\n", 110, {kHeight, kLost});
    ASSERT_EQ(trace.size(), 110u);
    // Fatal because a lost run stores its height by losing, as the test above shows, and would
    // prove nothing about ending the program.
    ASSERT_FALSE(trace.back()[kLost].get<bool>()) << "the run is still under way";
    const int height = trace.back()[kHeight].get<int>();
    ASSERT_GT(height, 0);
    EXPECT_EQ(saved().value("meters", -1), height) << "the best is kept as the program ends";
}

TEST_F(CoreRunPlayTest, KeyRStartsOver) {
    const char* const kHeight = "World.Scoring.maxHeight";
    std::vector<json> trace = play(std::string(kStartAndHoldRight) +
                                       "90 release right\n"
                                       "90 key R down\n"
                                       "91 key R up\n",
                                   120, {kBullets, kHeight, kKnight});
    ASSERT_EQ(trace.size(), 120u);
    // Frame 89 is the last before R. Gun and height must both have moved by then, or the starting
    // values checked below would prove no restart.
    ASSERT_LT(trace[89][kBullets].get<int>(), 10);
    ASSERT_GT(trace[89][kHeight].get<int>(), 0);
    // R goes down on frame 90 and up on 91; checking starts at 92, and running to the end shows
    // that the fresh state lasts with no key held.
    for (int f = 92; f < 120; ++f) {
        const json& frame = trace[static_cast<size_t>(f)];
        EXPECT_EQ(frame[kBullets], 10) << "frame " << f;
        EXPECT_EQ(frame[kHeight], 0) << "frame " << f;
        EXPECT_LT(height(frame), 1) << "frame " << f << ": back on the floor";
    }
}

}  // namespace
