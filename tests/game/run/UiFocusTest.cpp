// Menus driven without a pointer: the focus moves between the buttons a finger could press now.
#include "engine/ui/Button.h"
#include "engine/ui/UiFocus.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Moves the menu focus by direction and presses the focused button through UiFocus, without any
// pointer. The helpers pass the same engine and screen size each time, so focusedName() reports on
// the layout that move() acted on. A menu that comes up during play begins with no focus and
// ignores arrows for a while, so those tests call settle() before move().
class UiFocusTest : public GameFixture {
protected:
    Vec2 screen() { return engine->screenSize(); }
    std::string focusedName() {
        Button* b = UiFocus::focused(*engine, screen());
        return b ? b->object().name : "(none)";
    }
    void move(float x, float y) { UiFocus::move(*engine, {x, y}, screen()); }
    // Frames past the moment a screen that has just come up ignores the arrows.
    void settle() { step(static_cast<int>(UiFocus::kSettleSeconds / kFrame) + 2); }
};

TEST_F(UiFocusTest, TheStartMenuFocusesStartFirstAndMovesByDirection) {
    engine->loadSceneNow("gameplay");
    engine->startPending();
    step();
    EXPECT_EQ(focusedName(), "(none)");
    // With nothing focused, the first move only places the focus; the second one leaves START.
    move(0, 1);
    EXPECT_EQ(focusedName(), "StartButton") << "the largest button is focused first";
    move(0, 1);
    const std::string below = focusedName();
    EXPECT_TRUE(below == "ShareButton" || below == "ChangeNameButton") << below << ": one of the two below START";
    // Either button below START is accepted. From ChangeNameButton the way left passes ShareButton
    // first, so that branch makes one more move and both routes end at LeaderboardButton.
    move(-1, 0);
    if (below == "ChangeNameButton") {
        EXPECT_EQ(focusedName(), "ShareButton");
        move(-1, 0);
    }
    EXPECT_EQ(focusedName(), "LeaderboardButton");
    move(-1, 0);
    EXPECT_EQ(focusedName(), "LeaderboardButton") << "nothing further left: the focus stays";
    move(0, 1);
    EXPECT_EQ(focusedName(), "MuteButton") << "straight below Scores";
    move(0, -1);
    move(0, -1);
    EXPECT_EQ(focusedName(), "StartButton");
    ASSERT_TRUE(UiFocus::press(*engine, screen()));
    EXPECT_FALSE(shown("StartMenu")) << "pressing START starts";
}

TEST_F(UiFocusTest, AnOpenPanelTakesTheFocusFromWhatItCovers) {
    startRun();
    step();
    world().Pause(true);
    step();
    // This works one frame after the menu came up, with no settle(): the waiting time holds back
    // arrows, not a press.
    ASSERT_TRUE(UiFocus::press(*engine, screen())) << "nothing focused: the first choice, RESUME";
    EXPECT_FALSE(world().isPaused);
    step();  // the time runs again, so the next pause takes

    world().Pause(true);
    step();
    EXPECT_EQ(focusedName(), "(none)") << "a menu that comes up again keeps no frame from before";
    move(0, 1);
    EXPECT_EQ(focusedName(), "(none)") << "just shown, it takes no arrow yet";
    settle();
    move(0, 1);
    EXPECT_EQ(focusedName(), "ResumeButton");
    move(0, 1);
    EXPECT_EQ(focusedName(), "RetryButton");
    ASSERT_TRUE(UiInput::clickButton(*engine, "PauseSettingsButton"));
    step();
    EXPECT_EQ(focusedName(), "(none)") << "the retry button lies under the settings screen now";
    settle();
    move(0, 1);
    // ASSERT leaves the test on a null focus, which protects the dereference on the next line.
    ASSERT_NE(UiFocus::focused(*engine, screen()), nullptr);
    // Checks the parent rather than a button's name, so the panel's buttons can be rearranged
    // without breaking this.
    EXPECT_EQ(UiFocus::focused(*engine, screen())->object().transform.parent()->name, "SettingsPanel");
}

}  // namespace
