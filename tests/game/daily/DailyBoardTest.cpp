// The day's board in the game: in a daily climb the leaderboard opens the day's board from the
// score server, with the player's rank, their streak of days and yesterday's leader; offline, the
// day's best and the streak kept on this device.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "game/GameModules.h"
#include "game/daily/DailyBests.h"
#include "game/daily/DailyBoard.h"
#include "game/daily/DailyBoardReply.h"
#include "game/daily/TowerChoice.h"
#include "game/scores/Leaderboard.h"
#include "tests/game/GameFixture.h"
#include "tests/game/scores/TestServers.h"
#include "tests/support/Settle.h"

namespace vs::test {
namespace {

class DailyBoardTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The game's modules are added before playDaily, because TowerChoice is looked up among
        // them. The daily climb is then already chosen when the scene loads.
        addGameModules(*engine);
        engine->settings().setInt("tutorialShown", 1);
        engine->settings().setString("name", "Ada");
        engine->module<TowerChoice>().playDaily();
    }
    std::string text(const char* name) { return object(name).get<Text>()->text; }
    // Settings and stored bests must be in place before this call, since it loads the scene and
    // opens the board in one go.
    void openBoard() {
        engine->loadSceneNow("gameplay");
        step(2);
        ASSERT_TRUE(UiInput::clickButton(*engine, "LeaderboardButton"));
    }
    daily::Day today() { return engine->module<TowerChoice>().today(); }
};

// Ada's 30 is behind Bob's 50, so she is 2nd today. Her climbs today, yesterday and the day before
// make a streak of 3. Yesterday her 12 was behind Cy's 70.
TEST_F(DailyBoardTest, TheDaysBoardShowsTheRankTheStreakAndYesterday) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    const daily::Day day = today(), yesterday{day.number - 1}, before{day.number - 2};
    server.store().save(daily::boardOf("tower", day), "Bob", 50);
    server.store().save(daily::boardOf("tower", day), "Ada", 30);
    server.store().save(daily::boardOf("tower", yesterday), "Cy", 70);
    server.store().save(daily::boardOf("tower", yesterday), "Ada", 12);
    server.store().save(daily::boardOf("tower", before), "Ada", 9);
    server.store().save("tower", "Dee", 400);  // the mode's board is no day's
    engine->settings().setString("scoreServer", server.base());
    openBoard();
    // The server's answer arrives some frames later, so frames are run until the streak text fills
    // in, for at most 5 seconds. The other texts are read only after that.
    ASSERT_TRUE(settleUntil([&] { return !text("DailyStreak").empty(); }, std::chrono::seconds(5), [&] { step(); }));
    EXPECT_EQ(engine->findComponent<Leaderboard>()->shownRows(), 2) << "today's two climbs, not the tower's";
    EXPECT_EQ(text("PlayerName"), "Ada · 2nd");
    EXPECT_EQ(text("PlayerBest"), "30m");
    EXPECT_EQ(text("DailyStreak"), "Streak: 3 days in a row");
    EXPECT_EQ(text("DailyYesterday"), "Yesterday: Cy 70m · you 2nd (12m)");
}

// No score server is set, so the board draws on the bests written to the data directory
// beforehand. Today and yesterday make 2 days. Yesterday's line stays empty even though a best of
// 4 is stored for it.
TEST_F(DailyBoardTest, OfflineItShowsTheDaysBestAndTheStreakKeptHere) {
    DailyBests bests(dataDir());
    bests.raise("tower", today(), 21);
    bests.raise("tower", daily::Day{today().number - 1}, 4);
    openBoard();
    step();
    EXPECT_EQ(text("PlayerBest"), "21m");
    EXPECT_EQ(text("DailyStreak"), "Streak on this device: 2 days in a row");
    EXPECT_EQ(text("DailyYesterday"), "");
}

TEST(DailyBoardReply, AHostileOrDamagedReplyIsNoBoard) {
    std::string error;
    // A valid reply comes first, to show that the shape and the leap day are accepted. Without it,
    // the refusals below could all have one unrelated cause.
    ASSERT_TRUE(
        DailyBoardReply::parse(R"({"day":"2024-02-29","top":[{"id":1,"name":"Ada","score":5}],"leader":{"run":"ab12"}})", error))
        << error;
    // Among these are a date that does not exist, an object where a list belongs, a run id shaped
    // like a path, a rank below 1, a negative streak, nesting that is too deep and a text cut
    // short.
    for (const char* bad : {"", "[]", "{\"day\":\"2024-02-30\"}", "{\"day\":\"2024-02-29\",\"top\":{}}",
                            "{\"day\":\"2024-02-29\",\"leader\":{\"run\":\"../../x\"}}",
                            "{\"day\":\"2024-02-29\",\"you\":{\"rank\":0}}", "{\"day\":\"2024-02-29\",\"streak\":-1}",
                            "{\"day\":\"2024-02-29\",\"top\":[[[[[[[[1]]]]]]]]}", "{\"day\":\"2024-02-29\""}) {
        // Cleared for each row so that a message left by an earlier one cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(DailyBoardReply::parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace vs::test
