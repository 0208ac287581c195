// The name panel: the stored "name", OK that needs one, Cancel, the keyboard, and names of any shape.
#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UiInput.h"
#include "game/GameModules.h"
#include "game/run/PlayerInfo.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Opens the name panel from the start menu, changes the name and compares the field, the settings
// in memory and the settings file on disk. No set-up opens the menu, so each test calls openMenu
// itself, after storing any name the panel should begin with. Names go in by two routes: rename
// sets the text directly, while the UiInput calls send typing and keys. OddNames repeats one round
// trip, with a restart in the middle, for names of unusual shape.
class PlayerInfoTest : public GameFixture {
protected:
    // The start menu as the game opens: nothing pressed yet.
    void openMenu() {
        engine->loadSceneNow("gameplay");
        engine->startPending();
    }
    // The game closed and opened again on the same save folder.
    void restart() {
        // The old engine has to go first. Assigning alone would build the new one while the old
        // one still existed, with both on the same save folder.
        engine.reset();
        engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, dataDir(), 1, true});
        openMenu();
    }
    // Looked up on each call, as a reload or a restart replaces the objects; a reference kept
    // across either would dangle.
    PlayerInfo& info() { return *object("World").get<PlayerInfo>(); }
    TextInput& field() { return *info().inputField.get(); }
    // A failed ASSERT leaves only this helper, not the test that called it, so the button's name
    // is printed to explain the failures that follow.
    void click(const char* button) { ASSERT_TRUE(UiInput::clickButton(*engine, button)) << button; }
    bool okUsable() { return object("NameOkButton").get<Button>()->interactable; }
    // Types into the field as the player would, one change at a time.
    void rename(const std::string& name) {
        field().text = name;
        // Setting the text does not report a change, so the handler is called by hand. This route
        // also passes by the typing limit, which is how a name of a thousand characters gets in.
        info().UpdateName();
    }
    nlohmann::json stored() { return nlohmann::json::parse(std::ifstream(dataDir() / "settings.json")); }
};

TEST_F(PlayerInfoTest, OpensWithTheStoredNameOkAndCancel) {
    struct Case {
        const char* stored;  // nullptr: never stored
        bool okUsable;
    };
    // The case with nothing stored must come first, because the settings carry over from one pass
    // to the next.
    for (Case c : {Case{nullptr, false}, Case{"", false}, Case{"Ada", true}}) {
        if (c.stored) engine->settings().setString("name", c.stored);
        openMenu();
        ASSERT_FALSE(shown("NamePanel"));
        click("ChangeNameButton");
        EXPECT_TRUE(shown("NamePanel"));
        EXPECT_EQ(field().text, c.stored ? c.stored : "");
        EXPECT_TRUE(shown("NameOkButton"));
        EXPECT_TRUE(shown("NameCancelButton"));
        EXPECT_EQ(okUsable(), c.okUsable) << (c.stored ? c.stored : "(none)");
        EXPECT_TRUE(field().focused()) << "the player types at once";
    }
}

TEST_F(PlayerInfoTest, EveryChangeIsStoredAndLogged) {
    openMenu();
    click("ChangeNameButton");
    LogCapture log;
    rename("Ada");
    // The "?" stands for a missing key, so that a name never written cannot be mistaken for one
    // stored empty.
    EXPECT_EQ(stored().value("name", "?"), "Ada");
    EXPECT_TRUE(okUsable());
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "player name: Ada"), 1) << ::testing::PrintToString(log.lines);

    rename("");
    EXPECT_EQ(stored().value("name", "?"), "") << "an emptied field is stored as it is";
    EXPECT_TRUE(shown("NameOkButton"));
    EXPECT_FALSE(okUsable()) << "OK stays in view but takes no tap without a name";
    // Called directly because the disabled button takes no tap: closing itself must refuse an
    // empty name.
    info().CloseUi();
    EXPECT_TRUE(shown("NamePanel")) << "no closing without a name";

    rename("Bo");
    click("NameOkButton");
    EXPECT_FALSE(shown("NamePanel"));
    EXPECT_EQ(stored().value("name", "?"), "Bo");
}

TEST_F(PlayerInfoTest, EnterConfirmsAndClosesEscapeAndCancelPutTheOldNameBack) {
    engine->settings().setString("name", "Ada");
    openMenu();
    // Enter: the typed name is kept and the panel closes.
    click("ChangeNameButton");
    // Typed with no click on the field: it has focus once the panel opens and the letter lands at
    // the end, so "Ada" becomes "Adam".
    ASSERT_TRUE(UiInput::typeText(*engine, "m"));
    ASSERT_TRUE(UiInput::key(*engine, "return"));
    EXPECT_FALSE(shown("NamePanel"));
    EXPECT_EQ(stored().value("name", "?"), "Adam");

    struct Case {
        const char* label;
        std::function<void()> cancel;
    };
    for (const Case& c : {Case{"Escape", [&] { ASSERT_TRUE(UiInput::key(*engine, "escape")); }},
                          Case{"Cancel", [&] { click("NameCancelButton"); }}}) {
        click("ChangeNameButton");
        // Backspace and "x" turn "Adam" into "Adax". Each change is stored as it is made, so
        // cancelling has to write the old name back, not just close the panel.
        ASSERT_TRUE(UiInput::key(*engine, "backspace"));
        ASSERT_TRUE(UiInput::typeText(*engine, "x"));
        c.cancel();
        EXPECT_FALSE(shown("NamePanel")) << c.label;
        EXPECT_EQ(stored().value("name", "?"), "Adam") << c.label << ": what was typed is dropped";
        click("ChangeNameButton");
        EXPECT_EQ(field().text, "Adam") << c.label;
        // Closes the panel again so that the next pass can open it from the menu.
        ASSERT_TRUE(UiInput::key(*engine, "escape"));
    }

    // Enter on an empty field keeps the panel open: there is no name to confirm.
    click("ChangeNameButton");
    // This stores the empty name at once, yet the Cancel below must still bring back "Adam", the
    // name the panel opened with.
    rename("");
    field().focus();
    ASSERT_TRUE(UiInput::key(*engine, "return"));
    EXPECT_TRUE(shown("NamePanel"));
    click("NameCancelButton");
    EXPECT_EQ(stored().value("name", "?"), "Adam");
}

TEST_F(PlayerInfoTest, TypingStopsAtTwentyFourCharacters) {
    openMenu();
    click("ChangeNameButton");
    field().focus();
    ASSERT_TRUE(UiInput::typeText(*engine, "Sir Bartholomew of the Iron Vault"));
    // Exactly 24 characters, spaces included; the last nine of the 33 typed are dropped.
    EXPECT_EQ(field().text, "Sir Bartholomew of the I");
    EXPECT_EQ(engine->settings().getString("name"), "Sir Bartholomew of the I");
}

struct OddName {
    const char* label;
    std::string name;
};
void PrintTo(const OddName& row, std::ostream* os) { *os << row.label; }  // names, not bytes, in test listings

class OddNames : public PlayerInfoTest, public ::testing::WithParamInterface<OddName> {};

TEST_P(OddNames, SurviveTheSettingsFileAndARestart) {
    openMenu();
    click("ChangeNameButton");
    rename(GetParam().name);
    // The parser undoes the escaping, so quotes and backslashes must come back exactly as they
    // were given.
    EXPECT_EQ(stored().value("name", "?"), GetParam().name) << "settings.json is still valid JSON";

    restart();
    // The new engine has nothing in memory from before, so this name can only have come from the
    // file.
    EXPECT_EQ(engine->settings().getString("name"), GetParam().name);
    click("ChangeNameButton");
    EXPECT_EQ(field().text, GetParam().name);
    EXPECT_TRUE(okUsable());
    click("NameOkButton");
    EXPECT_FALSE(shown("NamePanel"));
}

// The emoji name is split into two literals because a hex escape takes in every hex digit after
// it, and the "d" would join the last byte. The labels become test names, which is why they are
// single words without spaces or signs.
INSTANTIATE_TEST_SUITE_P(Rows, OddNames,
                         ::testing::Values(OddName{"Emoji",
                                                   "\xF0\x9F\x97\xA1\xEF\xB8\x8F Sir \xC3\x8B"
                                                   "dgar"},
                                           OddName{"Slashes", "a/b\\c/../d"}, OddName{"Quotes", "\"Ada\" 'the' `Bold`"},
                                           OddName{"ThousandCharacters", std::string(1000, 'W')}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
