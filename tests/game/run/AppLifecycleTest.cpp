// The game around the run: losing the window or the phone's attention, closing, the back key.
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/run/AppLifecycle.h"
#include "game/run/LinkFallback.h"
#include "game/scores/Scoring.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Sends window, controller and quit events and back key presses to a real engine, then checks the
// panels, the time scale, the music and the saved settings. Panels and music are checked after a
// step, which gives the game a frame to react. The saving tests read the file straight after the
// event with no step between, so the write has to happen inside the event call itself. FocusLoss
// runs one shared scenario over a table of starting situations.
class AppLifecycleTest : public GameFixture {
protected:
    AudioSource& musicSource() { return *object("Music").get<AudioSource>(); }
    AppLifecycle& lifecycle() { return *object("World").get<AppLifecycle>(); }
    // Reads the file from disk again on each call, so it sees what was really written and not what
    // the settings hold in memory. Text that is not valid JSON makes parse throw, which fails the
    // test.
    nlohmann::json stored() { return nlohmann::json::parse(std::ifstream(dataDir() / "settings.json")); }
    // Press and release each get a frame of their own. Without the second step the next tap would
    // look like the same key still held, and a held key acts only once.
    void tapBack() {
        engine->module<Input>().setKey("escape", true);
        step();
        engine->module<Input>().setKey("escape", false);
        step();
    }
};

// Where the player is when the window goes away.
enum class Where { Playing, AlreadyPaused, OnTheMenu, InAStoreVisit };

struct FocusCase {
    Where where;
    AppEvent away;
    AppEvent back;
};
// Prints the enum numbers, so a store visit reads as "where 3". The returning event is left out,
// since in the rows it follows from the one that went away.
void PrintTo(const FocusCase& row, std::ostream* os) {
    *os << "where " << static_cast<int>(row.where) << ", away " << static_cast<int>(row.away);
}  // readable, not bytes, in test listings

class FocusLoss : public AppLifecycleTest, public ::testing::WithParamInterface<FocusCase> {
protected:
    void setUpWhere(Where w) {
        if (w == Where::OnTheMenu) {
            engine->loadSceneNow("gameplay");
            engine->startPending();
            return;
        }
        startRun();
        if (w == Where::AlreadyPaused) world().Pause(true);
        if (w == Where::InAStoreVisit) {
            // A store landing has taken the knight: he walks in on his own.
            controller().canMove = false;
            // The visit is set up by hand, without building a store. The false canMove is what the
            // end of the test looks for again.
            controller().staticVelocity = {2, 0};
        }
    }
};

TEST_P(FocusLoss, PausesARunInPlayAndNeverResumesByItself) {
    const FocusCase& c = GetParam();
    setUpWhere(c.where);
    // True for all but the menu: a run already paused simply has to stay paused.
    const bool pausedAfter = c.where != Where::OnTheMenu;
    step();
    ASSERT_TRUE(musicSource().isPlaying());

    engine->appEvent(c.away);
    step();
    EXPECT_EQ(shown("PauseMenu"), pausedAfter);
    EXPECT_EQ(engine->time().scale(), pausedAfter ? 0.0f : 1.0f);
    EXPECT_EQ(shown("StartMenu"), !pausedAfter) << "on the menu nothing changes";
    // Both are asked because a stopped source would not be playing either; isPaused tells the two
    // apart.
    EXPECT_TRUE(musicSource().isPaused());
    EXPECT_FALSE(musicSource().isPlaying());

    engine->appEvent(c.back);
    // Thirty frames rather than one, so that a resume that came a little late would still be
    // caught.
    step(30);
    EXPECT_TRUE(musicSource().isPlaying()) << "the music comes back";
    EXPECT_EQ(shown("PauseMenu"), pausedAfter) << "the player resumes, not the window";
    EXPECT_EQ(engine->time().scale(), pausedAfter ? 0.0f : 1.0f);

    if (pausedAfter) {
        ASSERT_TRUE(UiInput::clickButton(*engine, "ResumeButton"));
        step();
        EXPECT_FALSE(shown("PauseMenu"));
        EXPECT_EQ(engine->time().scale(), 1.0f);
        // Resuming must not hand control back during a store visit: canMove was false before the
        // pause and has to be false after it.
        EXPECT_EQ(controller().canMove, c.where != Where::InAStoreVisit) << "a store visit keeps the knight";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FocusLoss,
                         ::testing::Values(FocusCase{Where::Playing, AppEvent::FocusLost, AppEvent::FocusGained},
                                           FocusCase{Where::Playing, AppEvent::Background, AppEvent::Foreground},
                                           FocusCase{Where::AlreadyPaused, AppEvent::FocusLost, AppEvent::FocusGained},
                                           FocusCase{Where::OnTheMenu, AppEvent::FocusLost, AppEvent::FocusGained},
                                           FocusCase{Where::OnTheMenu, AppEvent::Background, AppEvent::Foreground},
                                           FocusCase{Where::InAStoreVisit, AppEvent::FocusLost, AppEvent::FocusGained}));

TEST_F(AppLifecycleTest, AControllerUnpluggedOrItsStartButtonPausesARunButNotTheMusic) {
    for (AppEvent e : {AppEvent::ControllerLost, AppEvent::PauseRequested}) {
        startRun();
        step();
        engine->appEvent(e);
        step();
        EXPECT_TRUE(shown("PauseMenu")) << appEventName(e);
        EXPECT_TRUE(musicSource().isPlaying()) << appEventName(e);
        // Retry leads back to the start menu, where the same event must no longer open the pause
        // menu.
        world().Retry();
        step(2);
        engine->appEvent(e);
        step();
        EXPECT_FALSE(shown("PauseMenu")) << appEventName(e) << " on the start menu";
    }
}

TEST_F(AppLifecycleTest, TheBestHeightIsSavedWhenTheWindowGoesAndBeforeClosing) {
    startRun();
    step();
    Scoring& scoring = *object("World").get<Scoring>();
    scoring.highscore = 42;
    engine->appEvent(AppEvent::FocusLost);
    EXPECT_EQ(stored().value("meters", 0), 42);
    // A second, different value: if quitting did not save, the file would still hold the 42
    // written when focus was lost.
    scoring.highscore = 57;
    engine->appEvent(AppEvent::Quitting);
    EXPECT_EQ(stored().value("meters", 0), 57);
}

TEST_F(AppLifecycleTest, AStoredBestThatCannotBeReadIsLeftUntilBeaten) {
    engine->settings().setString("meters", "lots");
    startRun();
    step();
    engine->appEvent(AppEvent::Quitting);
    // The default is text, so a number written over "lots" would make value throw instead of
    // passing unnoticed.
    EXPECT_EQ(stored().value("meters", ""), "lots");
}

TEST_F(AppLifecycleTest, TheBackKeyPausesResumesClosesPanelsAndQuitsFromTheMenu) {
    startRun();
    step();
    tapBack();
    EXPECT_TRUE(shown("PauseMenu")) << "in play, back pauses";
    EXPECT_TRUE(world().isPaused);
    ASSERT_TRUE(UiInput::clickButton(*engine, "PauseShareButton"));
    ASSERT_TRUE(shown("SharePanel"));
    tapBack();
    EXPECT_FALSE(shown("SharePanel")) << "the share dialog closes first";
    EXPECT_TRUE(shown("PauseMenu"));
    tapBack();
    EXPECT_FALSE(shown("PauseMenu")) << "on the pause menu, back resumes";
    EXPECT_FALSE(world().isPaused);
    // Asked after each back that had something else to do, so a press that both closes a panel and
    // quits would be caught.
    EXPECT_FALSE(engine->quitRequested());

    world().Retry();
    step(2);
    ASSERT_TRUE(shown("StartMenu"));
    ASSERT_TRUE(UiInput::clickButton(*engine, "LeaderboardButton"));
    ASSERT_TRUE(shown("LeaderboardPanel"));
    tapBack();
    EXPECT_FALSE(shown("LeaderboardPanel")) << "an open panel closes first";
    EXPECT_FALSE(engine->quitRequested());
    object("World").get<LinkFallback>()->Offer("https://example.org/privacy");  // no browser opened
    ASSERT_TRUE(shown("LinkPanel"));
    tapBack();
    EXPECT_FALSE(shown("LinkPanel"));
    EXPECT_FALSE(engine->quitRequested());
    tapBack();
    EXPECT_TRUE(engine->quitRequested()) << "on the start menu, back quits";
}

TEST_F(AppLifecycleTest, AHeldBackKeyActsOnceAndOutlivesARestart) {
    startRun();
    step();
    engine->module<Input>().setKey("escape", true);
    // An even count on purpose: a key that toggled the pause on each frame would pause on the
    // first, resume on the second, and be unpaused after the tenth.
    step(10);
    EXPECT_TRUE(world().isPaused) << "paused once, not paused and resumed on alternate frames";
    world().Retry();
    // On the start menu a back press quits, so a held key taken as new after the reload would show
    // up here as a quit request.
    step(3);
    EXPECT_FALSE(engine->quitRequested()) << "the key held over the restart is not a new press";
}

}  // namespace
