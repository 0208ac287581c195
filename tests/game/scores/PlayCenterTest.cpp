// The platform leaderboard layer: set up once per run, sign-in at every load of the gameplay
// scene, lost runs reported through it, over the game's own score server.
#include <chrono>

#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "game/run/PlayerInfo.h"
#include "game/scores/PlayCenter.h"
#include "game/scores/Scoring.h"
#include "game/services/GameServices.h"
#include "tests/game/GameFixture.h"
#include "tests/game/scores/TestServers.h"
#include "tests/support/Settle.h"

using namespace vs;
using namespace vs::test;

namespace {

// Loads the gameplay scene against score servers on loopback and checks what sign-in and score
// reports leave behind: log lines, the name panel and entries in the server's store. The address
// and the name go into the settings before load(), and settleNetwork() then runs frames until no
// request is in flight, so the checks after it see the outcome. A LogCapture holds only what is
// logged after it is made, so its place in a test decides which lines count.
const std::string kFailed = "Failed to login" + std::string(91, '!');

class PlayCenterTest : public GameFixture {
protected:
    void load() {
        engine->loadSceneNow("gameplay");
        engine->startPending();
    }
    // Frames with a little real time between them until nothing is in flight, 10 s at most.
    void settleNetwork() {
        // The first step gives the scene a frame to send its requests, since a count of 0 before
        // that would look settled. The last one gives the answers a frame to take effect.
        step();
        settleUntil([&] { return engine->module<HttpClient>().inFlight() == 0; }, std::chrono::seconds(10), [&] { step(); });
        step();
    }
};

TEST_F(PlayCenterTest, EveryLoadSignsInAgainButThePlatformIsSetUpOnce) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    engine->settings().setString("scoreServer", server.base());
    engine->settings().setString("name", "Ada");
    LogCapture log;
    load();
    settleNetwork();
    // Holding this pointer keeps the object alive, so a second set-up could not reuse its address
    // and pass for the first.
    std::shared_ptr<GameServices> first = PlayCenter::Platform(*engine);
    ASSERT_NE(first, nullptr);
    for (int restart = 0; restart < 3; ++restart) {
        load();
        settleNetwork();
        EXPECT_EQ(engine->count<PlayCenter>(), 1) << "the copy a reload brings removes itself";
    }
    EXPECT_EQ(PlayCenter::Platform(*engine), first);
    // One sign-in for the first load and one for each of the three restarts.
    EXPECT_EQ(log.countStartingWith("Logged in successfully!"), 4);
    EXPECT_EQ(log.countStartingWith("game services: active"), 1) << "one set-up, with its debug line";
    EXPECT_EQ(log.countStartingWith(kFailed), 0);
}

TEST_F(PlayCenterTest, AFailedSignInWritesTwoLinesTheSecondFalse) {
    HostileServer broken(Misbehaviour::MalformedJson);
    engine->settings().setString("scoreServer", broken.base());
    engine->settings().setString("name", "Ada");
    load();
    // Made after load(), so that lines from the loading itself stay out and the count can be
    // exact.
    LogCapture log;
    settleNetwork();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], kFailed);
    EXPECT_EQ(log.lines[1], "False");
}

TEST_F(PlayCenterTest, WithNoNameTheNamePanelIsAskedForOncePerRun) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    engine->settings().setString("scoreServer", server.base());
    LogCapture log;
    load();
    // No frame has run yet: the panel has to wait for the server's answer.
    EXPECT_FALSE(shown("NamePanel"));
    settleNetwork();
    EXPECT_TRUE(shown("NamePanel")) << "the server answers, so the player is asked for a name";
    EXPECT_EQ(log.countStartingWith(kFailed), 1);
    // The same engine loads the scene again. The sign-in is tried and fails a second time, hence
    // two lines in all, but the panel stays closed.
    load();
    settleNetwork();
    EXPECT_FALSE(shown("NamePanel")) << "asked once per run";
    EXPECT_EQ(log.countStartingWith(kFailed), 2);
}

TEST_F(PlayCenterTest, AnAnswerThatComesOnceTheRunIsUnderWayDoesNotCoverIt) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    engine->settings().setString("scoreServer", server.base());
    startRun();  // pressed before the server answered
    settleNetwork();
    // There is no name here either, which would open the panel on the menu; the run under way is
    // what keeps it shut.
    EXPECT_FALSE(shown("NamePanel"));
}

TEST_F(PlayCenterTest, ALostRunReportsTheHighScoreEvenAfterARestart) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    engine->settings().setString("scoreServer", server.base());
    engine->settings().setString("name", "Ada");
    load();
    load();  // Scoring now reaches PlayCenter through a copy that removed itself
    settleNetwork();
    Scoring& scoring = *object("World").get<Scoring>();
    // Set directly in place of a climb; SaveScore() then both stores it and reports it.
    scoring.highscore = 57;
    scoring.SaveScore();
    settleNetwork();
    // Reported as the player's claimed best (the board itself takes verified runs only).
    std::vector<vss::ScoreEntry> top = server.store().top(vss::claimsBoard(vss::kTowerBoard), 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "Ada");
    EXPECT_EQ(top[0].score, 57);
    EXPECT_EQ(engine->settings().getInt("meters"), 57);
}

TEST_F(PlayCenterTest, NotSignedInALostRunStillReportsAndLogsNothing) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    engine->settings().setString("scoreServer", server.base());
    load();
    settleNetwork();  // no name: not signed in
    // Made after the sign-in has failed, so that its lines do not count against the save.
    LogCapture log;
    Scoring& scoring = *object("World").get<Scoring>();
    scoring.highscore = 12;
    scoring.SaveScore();
    settleNetwork();
    // The message is built only when the check fails, so lines[0] is not read from an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
    EXPECT_TRUE(server.store().top(vss::claimsBoard(vss::kTowerBoard), 10).empty()) << "no name, so nothing was sent";
    // The best is still kept on this machine, though nothing reached the server.
    EXPECT_EQ(engine->settings().getInt("meters"), 12);
}

}  // namespace
