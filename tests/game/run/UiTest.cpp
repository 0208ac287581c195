// The gameplay scene's screens: the ammunition bar, the lose screen, mute, privacy, the tutorial,
// and the rules every screen keeps (readable text, buttons a script can tell apart).
#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UiInput.h"
#include "game/run/Ui.h"
#include "game/scores/Scoring.h"
#include "game/services/ServiceSettings.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Brings up the gameplay scene, changes its state through Ui, Scoring or a clicked button, and
// reads the widgets back: their text, size, place, sprite and whether they are shown. A test
// starts either with openMenu(), which stops at the start menu, or with startRun(), which goes on
// into play, or to the tutorial when given false. One of them must come first, because the helpers
// look up objects of the loaded scene. Parameter rows hold the bar layouts and the defeats.
class UiTest : public GameFixture {
protected:
    // The scene as it opens: the start menu up, nothing started.
    void openMenu() {
        engine->loadSceneNow("gameplay");
        engine->startPending();
    }
    Ui& ui() { return *object("World").get<Ui>(); }
    Scoring& scoring() { return *object("World").get<Scoring>(); }
    const std::string& textOf(const char* name) { return object(name).get<Text>()->text; }
    int iconsShown() {
        int n = 0;
        // Looks at each icon's own flag, so the count doesn't depend on whether the HUD around it
        // is shown.
        for (const ObjectRef& icon : ui().bulletsUi) n += icon->activeSelf() ? 1 : 0;
        return n;
    }
    // ASSERT in a helper returns only from the helper. A missed click fails the test, but the
    // calling test still runs its next lines.
    void click(const char* button) { ASSERT_TRUE(UiInput::clickButton(*engine, button)) << button; }
};

// ---- the ammunition bar

struct BarLayout {
    int slots;
    float width;
    std::vector<float> x;
};
void PrintTo(const BarLayout& row, std::ostream* os) { *os << row.slots << " slots"; }  // readable, not bytes, in test listings

class BulletsBar : public UiTest, public ::testing::WithParamInterface<BarLayout> {};

TEST_P(BulletsBar, SpreadsTheIconsOverTheBar) {
    startRun();
    const BarLayout& want = GetParam();
    ui().GenerateBulletsUi(want.slots);
    // Must stop the test on a mismatch, because the loop below indexes the icons by the length of
    // the expected list.
    ASSERT_EQ(ui().bulletsUi.size(), want.x.size());
    for (size_t i = 0; i < want.x.size(); ++i) {
        Object& icon = *ui().bulletsUi[i].get();
        EXPECT_FLOAT_EQ(icon.get<Widget>()->size.x, want.width) << "icon " << i;
        EXPECT_FLOAT_EQ(icon.transform.localPosition().x, want.x[i]) << "icon " << i;
        EXPECT_FLOAT_EQ(icon.transform.localPosition().y, 8) << "icon " << i;
        EXPECT_FLOAT_EQ(icon.transform.localScale().x, 1) << "icon " << i;
        EXPECT_TRUE(icon.activeSelf()) << "icon " << i;
    }
}

// Both rows follow the same sums: an icon is 560 / slots wide and the next one starts 480 / slots
// further on. That is 70 and 60 for 8 slots, 56 and 48 for 10, so neighbouring boxes overlap a
// little.
INSTANTIATE_TEST_SUITE_P(Slots, BulletsBar,
                         ::testing::Values(BarLayout{8, 70, {-220, -160, -100, -40, 20, 80, 140, 200}},
                                           BarLayout{10, 56, {-215, -167, -119, -71, -23, 25, 73, 121, 169, 217}}),
                         [](const auto& info) { return std::to_string(info.param.slots); });

TEST_F(UiTest, AGrownMaximumPutsTheOldIconsInTheFirstSlots) {
    startRun();
    ui().GenerateBulletsUi(8);
    // Eight bullets out of a maximum of ten: the icons are resized and moved to the ten-slot
    // layout, but no new ones are made, so the list stays at 8.
    ui().fixBulletsBar(8, 10);
    // The first eight positions of the ten-slot row above; a change to the layout has to be made
    // in both places.
    const float tenSlots[] = {-215, -167, -119, -71, -23, 25, 73, 121};
    ASSERT_EQ(ui().bulletsUi.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(ui().bulletsUi[i]->transform.localPosition().x, tenSlots[i]) << "icon " << i;
        EXPECT_FLOAT_EQ(ui().bulletsUi[i]->get<Widget>()->size.x, 56) << "icon " << i;
    }
}

TEST_F(UiTest, ShowsOneIconPerBulletLeft) {
    startRun();
    ui().GenerateBulletsUi(10);
    struct Case {
        int bullets, shown;
    };
    // The same bar is used for all rows, so the order matters: 0 to 10 shows that hidden icons
    // come back, 10 to 4 that six are hidden again. A negative count shows none.
    for (Case c : {Case{0, 0}, Case{10, 10}, Case{4, 4}, Case{-3, 0}}) {
        ui().fixBulletsBar(c.bullets, 10);
        EXPECT_EQ(iconsShown(), c.shown) << c.bullets << " bullets";
    }
}

// ---- the lose screen

struct Defeat {
    bool brokenHighscore;
    int maxHeight, highscore;
    const char* title;
};
void PrintTo(const Defeat& row, std::ostream* os) {
    *os << row.title << " at " << row.maxHeight;
}  // readable, not bytes, in test listings

class LoseScreen : public UiTest, public ::testing::WithParamInterface<Defeat> {};

TEST_P(LoseScreen, ShowsTheHeightAndTheBest) {
    startRun();
    const Defeat& d = GetParam();
    // The fields are set by hand, so no climb is needed. The flag is not worked out from the two
    // heights here; Lost() has to show what Scoring holds.
    scoring().brokenHighscore = d.brokenHighscore;
    scoring().maxHeight = d.maxHeight;
    scoring().highscore = d.highscore;
    ui().Lost(scoring());
    ASSERT_TRUE(shown("LoseScreen"));
    EXPECT_FALSE(shown("HUD"));
    EXPECT_EQ(textOf("HeightValue"), std::to_string(d.maxHeight) + "m");
    // Fixed text, since both rows have a highscore of 37. A row with another best needs this line
    // changed too.
    EXPECT_EQ(textOf("BestValue"), "37m");
    EXPECT_EQ(textOf("BestTitle"), d.title);
}

// The row names come from the flag alone and GoogleTest wants them unique, so a third row needs a
// different naming rule.
INSTANTIATE_TEST_SUITE_P(Rows, LoseScreen,
                         ::testing::Values(Defeat{true, 37, 37, "*New* High Score"}, Defeat{false, 12, 37, "High Score"}),
                         [](const auto& info) { return info.param.brokenHighscore ? "NewBest" : "OldBest"; });

// ---- mute and privacy

TEST_F(UiTest, MuteFlipsTheStoredSettingAndEveryMuteIcon) {
    engine->settings().setInt("mute", 2);  // neither 0 nor 1: written by hand or by an older game
    openMenu();
    // Collects the sprites afresh on each call, so every comparison sees the icons as they are at
    // that moment.
    auto icons = [&] {
        std::vector<Sprite> out;
        for (const ObjectRef& r : ui().muteImages) out.push_back(r->get<ImageWidget>()->sprite);
        return out;
    };
    ASSERT_EQ(ui().muteImages.size(), 2u) << "the start menu's and the pause menu's";
    // Without these two checks, icons with no picture could equal an unset sprite and the
    // comparisons would pass.
    ASSERT_TRUE(ui().audioOn.valid());
    ASSERT_TRUE(ui().audioOff.valid());
    EXPECT_EQ(icons(), std::vector<Sprite>(2, ui().audioOn)) << "only 1 means muted";

    // The stored 2 counts as sound on, yet the first flip takes it to 0, so the icons stay the
    // same. The next flip goes from 0 to 1, and only then do they change.
    click("MuteButton");
    EXPECT_EQ(engine->settings().getInt("mute"), 0);
    EXPECT_EQ(icons(), std::vector<Sprite>(2, ui().audioOn));

    ui().mute();
    EXPECT_EQ(engine->settings().getInt("mute"), 1);
    EXPECT_EQ(icons(), std::vector<Sprite>(2, ui().audioOff));
}

TEST_F(UiTest, PrivacyButtonOpensTheAddressFromTheServicesFile) {
    openMenu();
    std::string url = ServiceSettings::load(*engine).privacyPolicyUrl;
    // An empty address would make the next comparison pass for a field that was never filled.
    ASSERT_FALSE(url.empty());
    EXPECT_EQ(ui().privacyPolicyUrl, url) << "the scene leaves it empty";
    LogCapture log;
    click("PrivacyButton");
    // Whole lines are compared and the count must be exactly 1, so opening the address twice fails
    // as well.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "open url: " + url), 1) << ::testing::PrintToString(log.lines);
}

// ---- the tutorial

TEST_F(UiTest, TutorialPagesLeadIntoPlay) {
    startRun(false);
    ASSERT_TRUE(shown("Tutorial"));
    EXPECT_TRUE(shown("Moving"));
    EXPECT_FALSE(shown("Shooting"));
    EXPECT_FALSE(shown("HUD"));

    click("NextButton");
    EXPECT_FALSE(shown("Moving"));
    EXPECT_TRUE(shown("Shooting"));

    click("PlayButton");
    // Reads the file and not the engine's settings, so the flag must already be on disk when play
    // begins. A missing key reads as 0 and fails the check.
    nlohmann::json stored = nlohmann::json::parse(std::ifstream(dataDir() / "settings.json"));
    EXPECT_EQ(stored.value("tutorialShown", 0), 1);
    EXPECT_FALSE(shown("Tutorial"));
    EXPECT_TRUE(shown("HUD"));
    EXPECT_TRUE(shown("LeftControl"));
    EXPECT_TRUE(shown("RightControl"));
}

// ---- every screen

TEST_F(UiTest, EveryTextIsReadableOnAPhone) {
    startRun();
    for (Object* o : engine->objects()) {
        // Text and TextInput are looked up separately, so an object that has both gets both
        // checks.
        if (auto* t = o->get<Text>()) {
            EXPECT_GE(t->fontSize, 40) << o->name << ": \"" << t->text << "\"";
        }
        if (auto* f = o->get<TextInput>()) {
            EXPECT_GE(f->fontSize, 40) << o->name;
        }
    }
}

TEST_F(UiTest, ButtonsHaveNamesOfTheirOwn) {
    startRun();
    std::map<std::string, int> seen;
    for (Object* o : engine->objects())
        if (o->get<Button>() && o->name != "Backdrop") ++seen[o->name];  // backdrops only swallow taps
    // Guards the loop below, which would pass without checking anything if no buttons were found.
    EXPECT_GE(seen.size(), 15u);
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name << ": `click " << name << "` would be unclear";
}

}  // namespace
