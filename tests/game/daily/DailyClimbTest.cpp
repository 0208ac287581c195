// The daily climb in the game: the start menu's button, the day's best kept apart from the mode's
// best, the day's best run raced as a ghost, and the bests file read with care.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Runner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "game/GameModules.h"
#include "game/daily/DailyBests.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/Ghost.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrack.h"
#include "game/scores/Scoring.h"
#include "game/services/Recorder.h"
#include "tests/game/GameFixture.h"
#include "tests/support/Files.h"

namespace vs::test {
namespace {

namespace fs = std::filesystem;
// 2024 is a leap year, so the date exists and the parsed result can be dereferenced. Tests reach
// neighbouring days by adding to or subtracting from its number.
const daily::Day kLeapDay = *daily::parseDay("2024-02-29");

class DailyClimbTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        addGameModules(*engine);
        // Pins the time to one hour into the chosen day, so results do not depend on the real
        // date. A test moves to another day by replacing this function.
        choice().clock = [] { return daily::dayStart(kLeapDay) + 3600; };
        engine->settings().setInt("tutorialShown", 1);
        engine->settings().setString("name", "Ada");
    }
    TowerChoice& choice() { return engine->module<TowerChoice>(); }
    Scoring& scoring() { return *object("World").get<Scoring>(); }
    // The caption is read from the button's first child, so that child must be the one holding the
    // Text.
    std::string label() { return object("DailyButton").transform.children()[0]->get<Text>()->text; }
    void load() {
        engine->loadSceneNow("gameplay");
        step(2);
    }
    void clickDaily() {
        ASSERT_TRUE(UiInput::clickButton(*engine, "DailyButton"));
        step(2);
    }
    // A climb of this height, then the loss.
    void climbAndLose(int height) {
        world().GameStart();
        step(3);
        // The extra half unit keeps the knight clear of the whole-metre boundary: a height of 12
        // puts him at 12.5, which counts as 12.
        knight().transform.setPosition({0, static_cast<float>(height) + 0.5f, 0});
        // These frames let the score take in the new height before the run is lost.
        step(2);
        bullet().Lose();
        step(2);
    }
};

// One button serves both ways, so its label must follow the state: it shows the date outside the
// daily climb and "LEAVE DAILY" within it. Retry reloads without changing that choice.
TEST_F(DailyClimbTest, TheDailyButtonTurnsTheClimbsIntoTheDaysTowerAndBack) {
    load();
    EXPECT_EQ(label(), "DAILY 2024-02-29");
    EXPECT_FALSE(choice().day());
    clickDaily();
    ASSERT_EQ(choice().day(), kLeapDay) << "the day's tower, loaded at once";
    EXPECT_EQ(label(), "LEAVE DAILY");
    EXPECT_EQ(object("Subtitle").get<Text>()->text, "Daily climb 2024-02-29");
    world().Retry();
    step(2);
    EXPECT_EQ(choice().day(), kLeapDay) << "a retry stays on the daily climb";
    clickDaily();
    EXPECT_FALSE(choice().day());
    EXPECT_EQ(label(), "DAILY 2024-02-29");
}

TEST_F(DailyClimbTest, TheDaysBestIsItsOwnAndItsBestRunIsRacedNextClimb) {
    // Attached before the scene loads, so the climb is recorded and there is a run to keep for the
    // ghost.
    engine->module<Recorder>().attach(60);
    engine->settings().setInt("meters", 90);
    choice().playDaily();
    load();
    EXPECT_EQ(scoring().highscore, 0) << "the day's best, not the tower's 90 m";
    climbAndLose(12);
    EXPECT_EQ(engine->settings().getInt("meters"), 90) << "a daily climb leaves the mode's best alone";
    // A new DailyBests reads the file again, so this checks what was really saved and not what the
    // game holds in memory.
    EXPECT_EQ(DailyBests(dataDir()).best("tower", kLeapDay), 12);
    ASSERT_TRUE(DailyBests(dataDir()).bestTrack("tower", kLeapDay)) << "the day's best run is kept for its ghost";

    world().Retry();
    step(3);
    EXPECT_EQ(scoring().highscore, 12);
    EXPECT_EQ(engine->count<Ghost>(), 1) << "the day's best run climbs beside the knight";
    ASSERT_EQ(engine->module<GhostRace>().tracks().size(), 1u);
    EXPECT_EQ(engine->module<GhostRace>().tracks()[0]->height, 12);
    climbAndLose(5);  // a lower run keeps the better ghost
    world().Retry();
    step(3);
    EXPECT_EQ(engine->module<GhostRace>().tracks()[0]->height, 12);

    // A best run kept by another build of the game climbed another tower: one line, no ghost.
    fs::path kept = dataDir() / "daily" / "tower-2024-02-29.json";
    nlohmann::json replay = nlohmann::json::parse(readFile(kept));
    // Nothing but this field changes, so the ghost can be refused only because the recorded assets
    // differ from the game's.
    replay["assets"] = "0123456789abcdef";
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // Retry reads it.
    std::ofstream(kept, std::ios::trunc) << replay.dump();
    {
        LogCapture log;
        world().Retry();
        step(3);
        EXPECT_EQ(engine->count<Ghost>(), 0);
        EXPECT_TRUE(log.contains("another build of the game"));
    }

    // The next day starts from nothing; out of the daily climb no day's ghost is raced.
    choice().clock = [] { return daily::dayEnd(kLeapDay) + 60; };
    // The clock now stands a minute into the next day, and this reload picks that day up. It has
    // no best and no kept run yet.
    world().Retry();
    step(3);
    EXPECT_EQ(scoring().highscore, 0);
    EXPECT_EQ(engine->count<Ghost>(), 0);
    choice().playFresh();
    world().Retry();
    step(3);
    // The mode's best of 90 returns, untouched by the daily climbs of 12 and 5.
    EXPECT_EQ(scoring().highscore, 90);
    EXPECT_TRUE(engine->module<GhostRace>().tracks().empty());
}

TEST_F(DailyClimbTest, TheBestsFileIsReadWithCare) {
    {
        DailyBests bests(dataDir());
        bests.raise("tower", kLeapDay, 40);
        bests.raise("tower", kLeapDay, 30);  // never lowered
        bests.raise("shaft", kLeapDay, 8);
        bests.raise("tower", daily::Day{kLeapDay.number - 1}, 3);
        bests.raise("tower", daily::Day{kLeapDay.number - 3}, 3);
    }
    DailyBests again(dataDir());
    EXPECT_EQ(again.best("tower", kLeapDay), 40);
    EXPECT_EQ(again.best("shaft", kLeapDay), 8);
    EXPECT_EQ(again.best("jetpack", kLeapDay), 0);
    // Days D, D-1 and D-3 have bests and D-2 has none, so the streak ending at D is 2. Asked for
    // D+1, which is not played yet, the count still runs back from D.
    EXPECT_EQ(again.streak("tower", kLeapDay), 2);
    EXPECT_EQ(again.streak("tower", daily::Day{kLeapDay.number + 1}), 2) << "today not played yet";

    // A doctored file cannot send the kept runs' files anywhere, and a damaged one is set aside.
    std::ofstream(dataDir() / "daily.json", std::ios::trunc)
        << R"({"version":1,"days":{"../../x":{"2024-02-29":{"best":5,"run":true}},"tower":{"2024-02-29":{"best":"9","run":"../../etc"}}}})";
    DailyBests doctored(dataDir());
    // The best is the text "9" instead of a number, so it counts as no best at all.
    EXPECT_EQ(doctored.best("tower", kLeapDay), 0);
    // This entry has a valid best and run flag, so only its mode name, shaped like a path, is left
    // to rule it out.
    EXPECT_FALSE(doctored.bestTrack("../../x", kLeapDay));
    EXPECT_FALSE(doctored.bestTrack("tower", kLeapDay));
    std::ofstream(dataDir() / "daily.json", std::ios::trunc) << "{\"version\":1,\"da";
    // Capturing starts after the doctored file was read, so the single line expected below belongs
    // to the damaged one.
    LogCapture log;
    DailyBests damaged(dataDir());
    EXPECT_EQ(damaged.best("tower", kLeapDay), 0);
    EXPECT_TRUE(fs::exists(dataDir() / "daily.json.damaged")) << "nothing is lost";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("daily bests:"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace vs::test
