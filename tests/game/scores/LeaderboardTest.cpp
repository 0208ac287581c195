// The scores panel: until an online board exists it lists this device's best, and says so.
#include "engine/core/Settings.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class Leaderboard : public GameFixture {};

TEST_F(Leaderboard, ListsTheLocalBestUnderThePlayersName) {
    struct Case {
        const char* name;  // nullptr: never stored
        const char* shownAs;
    };
    for (Case c : {Case{nullptr, "You"}, Case{"Ada", "Ada"}}) {
        if (c.name) engine->settings().setString("name", c.name);
        engine->settings().setInt("meters", 37);
        engine->loadSceneNow("gameplay");
        engine->startPending();
        ASSERT_FALSE(shown("LeaderboardPanel"));
        ASSERT_TRUE(UiInput::clickButton(*engine, "LeaderboardButton"));
        ASSERT_TRUE(shown("LeaderboardPanel"));
        EXPECT_EQ(object("PlayerName").get<Text>()->text, c.shownAs);
        EXPECT_EQ(object("PlayerBest").get<Text>()->text, "37m");
        ASSERT_TRUE(UiInput::clickButton(*engine, "LeaderboardCloseButton"));
        EXPECT_FALSE(shown("LeaderboardPanel"));
    }
}

}  // namespace
