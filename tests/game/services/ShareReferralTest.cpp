// The sharing service's referral events and the share dialog of the gameplay scene.
#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"
#include "engine/platform/LaunchSelf.h"
#include "engine/ui/Text.h"
#include "game/services/ReferralService.h"
#include "game/services/ShareReferralHandler.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class ShareReferral : public GameFixture {
protected:
    ReferralService& referrals() { return engine->module<ReferralService>(); }
    static ReferralEvent event(ReferralEvent::Kind kind, bool first, const char* id) { return {kind, first, id}; }
};

TEST_F(ShareReferral, EachEventIsLoggedOnceWithItsReferralLine) {
    using K = ReferralEvent::Kind;
    struct Case {
        ReferralEvent e;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {event(K::ReceivedShareOpened, false, "ada"), {"Got event: ReceivedShareOpened{sender: ada, firstLaunch: false}"}},
        {event(K::ReceivedShareOpened, true, "ada"),
         {"Got event: ReceivedShareOpened{sender: ada, firstLaunch: true}", "Installed from a referral from ada"}},
        {event(K::SentShareOpened, false, "bo"), {"Got event: SentShareOpened{receiver: bo, firstLaunch: false}"}},
        {event(K::SentShareOpened, true, "bo"),
         {"Got event: SentShareOpened{receiver: bo, firstLaunch: true}", "bo installed the app from our referral"}},
    };
    startRun();
    step();
    // Two scene loads later (two restarts) the handler has subscribed three times: still one line per event.
    for (int reload = 0; reload < 2; ++reload) {
        world().Retry();
        step(2);
    }
    // The sign-ins those loads asked for are answered (and logged) before any event is posted.
    while (engine->module<HttpClient>().inFlight() > 0) step();
    step();
    for (const Case& c : cases) {
        LogCapture log;
        referrals().post(c.e);
        EXPECT_TRUE(log.lines.empty()) << "delivered after the call that caused it, not inside";
        step();
        EXPECT_EQ(log.lines, c.lines);
    }
}

TEST_F(ShareReferral, EventsWaitForTheServiceToStart) {
    referrals().post(event(ReferralEvent::Kind::ReceivedShareOpened, false, "x"));
    LogCapture log;
    referrals().deliver();
    EXPECT_TRUE(log.lines.empty());
    startRun();  // the handler's first frame subscribes and starts the service
    step();
    EXPECT_EQ(log.countStartingWith("Got event: "), 1);
}

TEST_F(ShareReferral, ReferShowsTheDialogAndCopiesTheShareText) {
    startRun();
    step();
    auto* handler = object("World").get<ShareReferralHandler>();
    auto text = [&](const char* name) { return engine->find(name)->get<Text>()->text; };
    {
        LogCapture log;
        handler->Refer();
        EXPECT_TRUE(shown("SharePanel"));
        EXPECT_EQ(text("FileText"), "No replay yet");
        EXPECT_EQ(log.countStartingWith("clipboard: "), 0) << "nothing to share yet";
    }
    ASSERT_TRUE(UiInput::clickButton(*engine, "CloseShareButton"));
    EXPECT_FALSE(shown("SharePanel"));
    EXPECT_EQ(ShareReferralHandler::shareText(37, "/d/replays/r.json"),
              "I climbed 37m in Vaultspire! Watch my run: vaultspire replay /d/replays/r.json");
}

TEST_F(ShareReferral, TheDesktopKeepsWatchReplayWhereItCanOpenAReplayWindow) {
    // The browser build hides the button (its page test checks that); here a second window can open.
    ASSERT_TRUE(canLaunchSelf());
    startRun();
    step();
    Object* button = object("World").get<ShareReferralHandler>()->watchReplayButton.get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name, "WatchReplayButton");
    EXPECT_TRUE(button->activeSelf());
}

}  // namespace
