// Advertising over the house-ad service: the loss counter, the routines across restarts, the
// interstitial's results, and the lose screen's Continue.
#include <gtest/gtest.h>

#include "engine/ui/OnScreenControl.h"
#include "game/combat/Hearts.h"
#include "game/run/SettingsScreen.h"
#include "game/services/AdService.h"
#include "game/services/Ads.h"
#include "game/services/AdsConfig.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Plays runs, losses and restarts frame by frame and checks how Ads, AdService and the screens
// answer. Tests usually start a run, step past the load so that an advertisement is ready, lose
// through loseRun and begin again through restart. DeathNumber has to carry over those restarts,
// since it decides which loss asks for an interstitial. At 60 frames a second the load of 1.5 s
// takes 90 frames, so 100 leaves 10 to spare.
constexpr int kLoad = 100;  // frames past the service's 1.5 s load

class AdsTest : public GameFixture {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so the tests below can count on
    // advertising being built in.
    void SetUp() override {
        GameFixture::SetUp();
        if (!adsBuilt()) GTEST_SKIP() << "a build without advertising";
    }
    Ads& ads() { return *object("Ads").get<Ads>(); }
    AdService& service() { return engine->module<AdService>(); }
    // The knight, on the floor, out of bullets: the run is lost 0.4 s later.
    void loseRun() {
        // Of the frames stepped, the last 24 are the 0.4 s at 60 frames a second. The ASSERT
        // returns from this helper only: after a failure the calling test still goes on.
        settle();
        bullet().bullets = 0;
        step(61 + 24);
        ASSERT_TRUE(bullet().lost);
    }
    // world() is looked up again after the retry, because the restart brings a fresh scene. A
    // reference kept from before it must not be used for GameStart.
    void restart() {
        world().Retry();
        step();
        engine->startPending();
        world().GameStart();
    }
};

TEST_F(AdsTest, TheBannerShowsOnceAndSurvivesRestarts) {
    startRun();
    step(kLoad);
    EXPECT_TRUE(service().bannerShown());
    EXPECT_TRUE(shown("AdBanner"));
    for (int i = 0; i < 2; ++i) {
        restart();
        step(2);
        EXPECT_TRUE(shown("AdBanner")) << "put back into the fresh scene";
        EXPECT_EQ(ads().runningRoutines(), 0u) << "no second banner routine after a restart";
        EXPECT_EQ(engine->count<Ads>(), 1);
    }
}

// The settings and keys panels fill the screen: the banner would lie over their bottom edge, and
// the settings frame would show around the smaller keys panel.
TEST_F(AdsTest, TheFullPanelsStandAloneWithoutTheBanner) {
    startRun();
    step(kLoad);
    ASSERT_TRUE(shown("AdBanner"));
    object("World").get<SettingsScreen>()->Open();
    step();
    EXPECT_FALSE(shown("AdBanner")) << "settings open";
    ASSERT_TRUE(UiInput::clickButton(*engine, "KeysButton"));
    step();
    EXPECT_TRUE(shown("KeysPanel"));
    EXPECT_FALSE(shown("SettingsPanel")) << "nothing of it behind the keys";
    EXPECT_FALSE(shown("AdBanner")) << "keys open";
    ASSERT_TRUE(UiInput::clickButton(*engine, "KeysBackButton"));
    step();
    EXPECT_TRUE(shown("SettingsPanel")) << "back from the keys to the settings";
    // Closing the keys panel must not bring the banner back, because the settings panel is open
    // again.
    EXPECT_FALSE(shown("AdBanner"));
    ASSERT_TRUE(UiInput::clickButton(*engine, "SettingsBackButton"));
    step();
    EXPECT_TRUE(shown("AdBanner")) << "the panels closed";
}

TEST_F(AdsTest, TwoWaitingInterstitialsAskInTheSameFrame) {
    startRun();
    ads().AdShow();
    ads().AdShow();
    // The loop ends at the first frame with a request, so a routine asking one frame later would
    // leave the count at 1. The limit of 200 frames stops the wait if no request ever comes.
    int frames = 0;
    while (service().showRequests() == 0 && frames++ < 200) step();
    EXPECT_EQ(service().showRequests(), 2) << "both routines asked in the frame the placement became ready";
}

TEST_F(AdsTest, TheScenesRoundOfLossesDecidesWhichLossAsksForTheInterstitial) {
    startRun();
    step(kLoad);
    // With a round of 2, the first loss raises DeathNumber from 0 to 1 and asks for nothing. The
    // second finds it at 1, one short of the round, and asks instead of counting on. The value set
    // here has to last through the restart.
    ads().lossesPerInterstitial = 2;  // the scene's value; the game's is 4
    loseRun();
    EXPECT_EQ(ads().DeathNumber, 1);
    EXPECT_EQ(ads().interstitialsAsked, 0);
    restart();
    loseRun();
    EXPECT_EQ(ads().DeathNumber, 1) << "the last loss of a round stays there";
    EXPECT_EQ(ads().interstitialsAsked, 1);
}

TEST_F(AdsTest, TheFourthLossShowsAnInterstitialAndSkippingResetsTheCounter) {
    startRun();
    step(kLoad);
    for (int loss = 1; loss <= 3; ++loss) {
        loseRun();
        EXPECT_EQ(ads().DeathNumber, loss);
        EXPECT_FALSE(service().showing());
        restart();
    }
    // The fourth loss finds DeathNumber at 3 and asks. The counter stays at 3 while the
    // interstitial shows and returns to 0 only once that has been skipped.
    loseRun();
    step(2);
    EXPECT_EQ(ads().DeathNumber, 3);
    ASSERT_TRUE(service().showing());
    ASSERT_TRUE(shown("AdInterstitial"));
    EXPECT_FALSE(shown("AdSkipButton")) << "skipping comes after a moment";
    step(150);
    ASSERT_TRUE(UiInput::clickButton(*engine, "AdSkipButton"));
    step();
    EXPECT_FALSE(shown("AdInterstitial"));
    EXPECT_EQ(ads().DeathNumber, 0) << "skipped resets it as watched does";
    EXPECT_TRUE(bullet().lost) << "skipping ends the run as before";
}

TEST_F(AdsTest, AFailingInterstitialRunsTheLosingStepAgain) {
    engine->settings().setInt("adsFail", 1);
    startRun();
    step(kLoad);
    // Stands in for three earlier losses, so the next one is the fourth and asks at once. A
    // failure leaves the counter at 3, which is why the repeated losing step asks again.
    ads().DeathNumber = 3;
    LogCapture log;
    loseRun();
    step(kLoad * 2);
    EXPECT_EQ(ads().DeathNumber, 3);
    EXPECT_GE(ads().interstitialsAsked, 2) << "each failure loses again, which asks again";
    EXPECT_GE(log.countStartingWith("recording: stopped"), 1);
    EXPECT_FALSE(shown("ContinueButton"));
}

TEST_F(AdsTest, ContinueAfterAWatchedAdvertisementOncePerRun) {
    startRun();
    step(kLoad);
    loseRun();
    step();
    ASSERT_TRUE(shown("ContinueButton")) << "offered while an advertisement is ready";
    ASSERT_TRUE(UiInput::clickButton(*engine, "ContinueButton"));
    step(2);
    ASSERT_TRUE(service().showing());
    step(6 * 60);  // watched to the end
    EXPECT_FALSE(service().showing());
    EXPECT_FALSE(bullet().lost) << "the run goes on";
    // loseRun had set the bullets to 0, so a full count shows that continuing refills them.
    EXPECT_EQ(bullet().bullets, bullet().maxBullets);
    EXPECT_TRUE(world().isPaused) << "resumed from the pause menu";
    world().GameStart();
    // Gives the next advertisement time to load. Otherwise the missing Continue button below could
    // be due to no advertisement being ready instead of the limit of one per run.
    step(kLoad);
    loseRun();
    step(kLoad);
    EXPECT_FALSE(shown("ContinueButton")) << "one continue per run";
    restart();
    step(kLoad);
    loseRun();
    step();
    EXPECT_TRUE(shown("ContinueButton")) << "a new run may continue again";
}

// The banner sits between the on-screen controls in every mode: a finger on a control never
// lands on the advertisement, whichever of the three controls it is.
TEST_F(AdsTest, TheBannerCoversNoOnScreenControlInAnyMode) {
    const Vec2 screen{1080, 1920};
    engine->settings().setInt("tutorialShown", 1);
    for (const char* scene : {"gameplay", "shaft", "jetpack"}) {
        engine->loadSceneNow(scene);
        engine->startPending();
        world().GameStart();
        step(kLoad);
        const Widget* banner = object("AdBanner").get<Widget>();
        ASSERT_TRUE(banner) << scene;
        Rect b = banner->screenRect(screen);
        int controls = 0;
        for (OnScreenControl* c : engine->findComponents<OnScreenControl>()) {
            // Controls that are disabled or inactive are not on screen and are left out. The count
            // checked after the loop keeps a scene with no controls from passing without a
            // comparison.
            if (!c->enabled || !c->object().active()) continue;
            ++controls;
            Rect r = c->screenRect(screen);
            // The comparisons are strict, so rectangles that only touch do not overlap: a control
            // from x 0 to 100 beside a banner starting at 100 gives 100 < 100, which is false.
            bool overlap = r.x < b.x + b.w && b.x < r.x + r.w && r.y < b.y + b.h && b.y < r.y + r.h;
            EXPECT_FALSE(overlap) << scene << ": the banner covers " << c->object().name;
        }
        EXPECT_GE(controls, 2) << scene << ": the run's controls show";
    }
}

}  // namespace
