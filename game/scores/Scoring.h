#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "game/combat/RunOutcome.h"
#include "game/level/HeightReached.h"
#include "protocol/DailySeed.h"

namespace vs {

class PlayCenter;
class Text;

// The score: the greatest height of the run in whole metres, and the best ever, kept in the
// stored setting "meters" (a scene of another mode keeps its own best under another key). A lost
// run (RunOutcome) saves it.
class Scoring : public HeightReached {
public:
    static void describe(Schema<Scoring>& s);

    int32_t maxHeight = 0;
    int32_t currentHeight = 0;
    Ref<Text> meters;
    Ref<Text> metersHighScore;
    int32_t highscore = 0;
    ObjectRef player;
    bool brokenHighscore = false;
    std::string highscoreKey = "meters";  // the stored setting that keeps this scene's best
    std::string board;                    // this mode's board on the score server; empty is the tower's
    ObjectRef leaderboardUi;
    Ref<vs::PlayCenter> PlayCenter;              // reaches the class-wide leaderboard operations
    inline static std::string descriptionParam;  // a line a shared message may carry; none yet

    // Stores the high score, then reports it to the platform leaderboard.
    void SaveScore();
    // Stores the best when this run has beaten what is stored: on each new 10 m and when the
    // program ends, so closing the window or a crash mid-climb keeps the height.
    void SaveBest();
    void CloseLeaderboardUI();
    // Opens the platform's leaderboard screen: the leaderboard panel, filled from the server.
    void ShowLeaderboardUI();
    void ShowLeaderboard() {}  // a button target that changes nothing
    // Opens a tweet of this run's height in the browser.
    void ShareToTW();
    // The tweet-intent address ShareToTW opens; empty while services.json names no endpoint.
    std::string shareAddress() const;

    int32_t heightReached() const override { return maxHeight; }
    void onStart() override;
    void onPhysicsStep() override;

    // The mode's board name: "tower", "shaft", "jetpack".
    std::string mode() const { return board.empty() ? "tower" : board; }
    // The day of a daily climb (its best is that day's), else nullopt.
    const std::optional<daily::Day>& day() const { return day_; }

private:
    void storeBest();
    int32_t storedBest_ = 0;  // the best as last written to the settings
    std::optional<daily::Day> day_;
    RunOutcome::Subscription lost_;
};

}  // namespace vs
