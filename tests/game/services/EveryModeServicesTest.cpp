// Every mode has the whole game around its climb: one sign-in, the referral events heard, a lost
// run's analytics line, and the lose screen's WATCH REPLAY and SHARE REPLAY.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/platform/LaunchSelf.h"
#include "game/scores/PlayCenter.h"
#include "game/services/AdsConfig.h"
#include "game/services/ReferralService.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Plays one short run in each mode's scene and checks that the services around it work the same
// way everywhere. The single test body follows a run in order: load, sign-in, a referral event,
// the loss, then the lose screen's buttons.
class EveryModeServices : public GameFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // A file that was never written fails the first getline and gives 0, the count expected in a
    // build without advertising.
    int analyticsLines() {
        std::ifstream in(dataDir() / "analytics.jsonl");
        int n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        return n;
    }
};

TEST_P(EveryModeServices, TheModeSignsInOnceHearsReferralsAndRecordsItsLoss) {
    engine->settings().setInt("tutorialShown", 1);
    // Has to exist before the scene loads, or the sign-in's log line could be missed.
    LogCapture log;
    engine->loadSceneNow(GetParam());
    engine->startPending();
    world().GameStart();
    step(2);
    EXPECT_EQ(engine->count<PlayCenter>(), 1) << "one sign-in component";
    EXPECT_EQ(log.countStartingWith("Failed to login"), 1) << "one sign-in asked for";

    // Posting only queues the event. The step after it lets a frame hand it to the listeners.
    engine->module<ReferralService>().post({ReferralEvent::Kind::SentShareOpened, true, "bo"});
    step();
    EXPECT_TRUE(log.contains("bo installed the app from our referral")) << "heard in this mode";

    bullet().Lose();
    step();
    EXPECT_EQ(analyticsLines(), adsBuilt() ? 1 : 0) << "the lost run's progression event";
    EXPECT_TRUE(shown("LoseReferButton"));
    EXPECT_EQ(shown("WatchReplayButton"), canLaunchSelf());
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryModeServices, ::testing::Values("gameplay", "shaft", "jetpack"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
