// Submitted runs on each store: played again before they are ranked, so the board gets the
// re-simulated height; edited runs, runs of another game and names of other installs get there never.
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "RecordedRun.h"
#include "ServerFixture.h"
#include "game/services/Replay.h"
#include "protocol/DailySeed.h"
#include "server/RateLimits.h"
#include "verify/Verifier.h"

namespace vss::test {
namespace {

using nlohmann::json;

const std::string kRuns = "/vaultspire-php/public/runs";
const std::string kAda = "ada-install-secret-0001";
// The recording names its player Ada whichever secret it is sent with, so posting the same run
// under this second secret is enough to make two installs want one name.
const std::string kOther = "another-install-secret-02";

class RunsTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this check the recording would be asked for although the fixture has no store to test
        // against.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(honest().is_null());
    }
    // A run as `vaultspire run` records it for a player named Ada (RecordedRun.h).
    static const json& honest() { return recordedRun(); }
    // Built on first use and then shared by the tests of this process, so the verifier is
    // constructed once and not once per test and store.
    static vs::Verifier& verifier() {
        static vs::Verifier v(VS_SOURCE_ASSETS);
        return v;
    }

    // Submits; the reply's status and body.
    std::pair<int, json> submit(const json& replay, const std::string& secret = kAda) {
        // A body that is not JSON parses to a discarded value here and does not throw, so a test
        // can still report the status that came with it.
        auto [status, body] = post(kRuns, json{{"secret", secret}, {"replay", replay}}.dump());
        return {status, json::parse(body, nullptr, false)};
    }
    json runStatus(const std::string& id) { return json::parse(get(kRuns + "/" + id).second, nullptr, false); }
    // What one worker does with the oldest waiting job.
    void verifyNext() {
        // The oldest waiting job is taken whatever its id, so a test that has several runs queued
        // must call this in the order it submitted them. An ASSERT inside a helper returns from
        // the helper only: the test itself goes on, and its next status check is what shows the
        // missing verdict.
        std::optional<RunJob> job = takeRunJob(*store, "test", settings());
        ASSERT_TRUE(job);
        // Verifying and storing the verdict are separate calls: verify() judges the replay alone,
        // and finishRunJob() writes the outcome and ranks it. Tests that need a particular verdict
        // leave out the first and pass in a result they built.
        finishRunJob(*store, *job, verifier().verify(job->replay, {216'000, 30.0, 256u << 20}), settings());
    }
};

TEST_P(RunsTest, AnHonestRunReachesTheBoardWithItsReSimulatedHeight) {
    auto [status, reply] = submit(honest());
    ASSERT_EQ(status, 202) << reply;
    std::string id = reply["id"];
    // The 202 promises no more than a place in the queue; the verdict is read later under the id
    // from the reply.
    EXPECT_EQ(runStatus(id)["status"], "queued");
    EXPECT_EQ(get("/vaultspire-php/public/scores").second, "[]") << "nothing is ranked before it is played again";
    verifyNext();
    json done = runStatus(id);
    ASSERT_EQ(done["status"], "verified") << done;
    int height = (honest())["result"]["maxHeight"];
    EXPECT_EQ(done["height"], height);
    EXPECT_EQ(done["board"], "tower");
    EXPECT_EQ(done["rank"], 1);
    EXPECT_EQ(done["offline"], true) << "a run without a ticket is verified and marked offline";
    // Both sides are parsed before they are compared, so key order and spacing in the reply do not
    // matter. For a height of 25 the expected list is [{"id":1,"name":"Ada","score":25}].
    EXPECT_EQ(json::parse(get("/vaultspire-php/public/scores").second),
              json::parse(R"([{"id":1,"name":"Ada","score":)" + std::to_string(height) + "}]"));
    EXPECT_FALSE(takeRunJob(*store, "test", settings())) << "each run is played once";
}

TEST_P(RunsTest, EditedAndForeignRunsEndWithTheirReasonAndRankNothing) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* status;
    };
    // Each edit leaves the replay well formed, so it passes submission and has to be caught when
    // it is played or its version is compared.
    const std::vector<Case> cases = {
        {"a height raised", [](json& r) { r["result"]["maxHeight"] = r["result"]["maxHeight"].get<int>() + 40; }, "rejected"},
        {"an input moved",
         [](json& r) {
             // Events are arrays read by position: those whose element 2 is the text "press right"
             // get 60 in element 0, and the claimed result stays that of the unedited run.
             for (json& e : r["events"])
                 if (e[2] == "press right") e[0] = 60;
         },
         "rejected"},
        {"cut before its loss", [](json& r) { r["frames"] = r["frames"].get<int>() - 30; }, "rejected"},
        {"a frame's time stretched",
         [](json& r) {
             // Going through Replay allows a time for each single frame: fps is set to 0 and dt
             // gets one entry per frame. With 600 frames, 599 of them last 1/60 s and dt[300]
             // lasts twice kLongestFrame.
             vs::Replay run = vs::Replay::fromJson(r);
             run.fps = 0;
             run.dt.assign(run.frames, vs::Replay::toUnits(1.0 / 60));
             run.dt[run.frames / 2] = vs::Replay::toUnits(2 * vs::Replay::kLongestFrame);
             r = run.toJson();
         },
         "rejected"},
        {"slow motion throughout", [](json& r) { r["fps"] = 1000; }, "rejected"},
        {"another game's version", [](json& r) { r["game"] = "0.0.1-elsewhere"; }, "unverifiable"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since the edits change it in place and would otherwise pile
        // up from one case to the next.
        json replay = honest();
        c.edit(replay);
        auto [status, reply] = submit(replay);
        // Edited runs are accepted like honest ones, because the submission does not play them.
        // Each is decided before the next is sent, so verifyNext() takes the job of this very
        // case.
        ASSERT_EQ(status, 202) << c.what << ": " << reply;
        verifyNext();
        json done = runStatus(reply["id"]);
        EXPECT_EQ(done["status"], c.status) << c.what << ": " << done;
        EXPECT_TRUE(done["reason"].is_string() && !done["reason"].get<std::string>().empty()) << c.what;
    }
    EXPECT_EQ(get("/vaultspire-php/public/scores").second, "[]");
}

TEST_P(RunsTest, ARunOfAnotherVersionWaitsUnrankedForAVerifierOfThatVersion) {
    std::string id = submit(honest()).second["id"];
    std::optional<RunJob> job = takeRunJob(*store, "test", settings());
    ASSERT_TRUE(job);
    // The verdict is made by hand, so this test covers what the store does with an unverifiable
    // run and needs no replay of a different version.
    vs::VerifyResult other;
    other.status = vs::VerifyResult::Status::Unverifiable;
    other.reason = "the run is of the game's version 9.9.9";
    finishRunJob(*store, *job, other, settings());
    json done = runStatus(id);
    EXPECT_EQ(done["status"], "unverifiable");
    EXPECT_EQ(done["reason"], other.reason);
    EXPECT_EQ(get("/vaultspire-php/public/scores").second, "[]") << "never ranked unverified";
}

TEST_P(RunsTest, ANameBelongsToTheInstallWhoseRunFirstReachedTheBoard) {
    std::string first = submit(honest()).second["id"];
    // The name has to be held before the second install tries: it is the verified run that ties
    // Ada to kAda, and the check against it happens at submission, with no worker involved.
    verifyNext();
    ASSERT_EQ(runStatus(first)["status"], "verified");
    auto [status, reply] = submit(honest(), kOther);
    EXPECT_EQ(status, 409);
    EXPECT_NE(reply["error"].get<std::string>().find("belongs to another player"), std::string::npos) << reply;
    // Ownership goes by the secret, so the same name and the same replay are taken again from the
    // install that holds it.
    EXPECT_EQ(submit(honest()).first, 202) << "the owner may go on submitting";
}

TEST_P(RunsTest, BadSubmissionsAreRefusedWithAOneLineError) {
    json nameless = honest();
    nameless["player"]["name"] = "";
    // The nameless and unknown-ticket bodies are complete apart from the part their label names,
    // so the 400 can be put down to that part.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no secret", json{{"replay", honest()}}.dump()},
        {"a replay that is text", json{{"secret", kAda}, {"replay", "x"}}.dump()},
        {"a nameless player", json{{"secret", kAda}, {"replay", nameless}}.dump()},
        {"an unknown ticket", json{{"secret", kAda}, {"replay", honest()}, {"ticket", std::string(32, 'a')}}.dump()},
    };
    for (const auto& [what, body] : cases) {
        auto [status, reply] = post(kRuns, body);
        EXPECT_EQ(status, 400) << what;
        EXPECT_TRUE(json::parse(reply, nullptr, false).contains("error")) << what << ": " << reply;
    }
    EXPECT_EQ(get(kRuns + "/" + std::string(32, '0')).first, 404);
    EXPECT_FALSE(takeRunJob(*store, "test", settings())) << "nothing refused waits to be played";
}

TEST_P(RunsTest, ATicketGivesASeedAndHoldsTheRunToTheWallTime) {
    auto [status, body] = post(kRuns + "/ticket", json{{"secret", kAda}}.dump());
    ASSERT_EQ(status, 201) << body;
    json ticket = json::parse(body);
    EXPECT_TRUE(ticket["seed"].is_number_unsigned());
    // The honest run lasts longer than the moment since its ticket, and the slack is gone.
    auto [submitted, reply] = post(kRuns, json{{"secret", kAda}, {"replay", honest()}, {"ticket", ticket["ticket"]}}.dump());
    ASSERT_EQ(submitted, 202) << reply;
    std::optional<RunJob> job = takeRunJob(*store, "test", settings());
    // The job carries the time its ticket was issued, because the verifier sees just the replay
    // and can't know how much real time has passed.
    ASSERT_TRUE(job && job->ticketIssuedAt);
    ServerSettings strict = settings();
    // The slack is set to zero in a copy that goes to finishRunJob() alone, which is where played
    // time is held against the ticket. A run of 60 s whose ticket is 1 s old then needs 60 s out
    // of 1 s and is rejected, although its replay is honest.
    strict.ticketSlackSeconds = 0;
    finishRunJob(*store, *job, verifier().verify(job->replay, {216'000, 30.0, 256u << 20}), strict);
    json done = runStatus(json::parse(reply)["id"]);
    EXPECT_EQ(done["status"], "rejected");
    EXPECT_NE(done["reason"].get<std::string>().find("time since its ticket"), std::string::npos) << done;
    // The ticket is spent even though its run was rejected, and a second use gets the same 400 as
    // a ticket nobody issued.
    EXPECT_EQ(post(kRuns, json{{"secret", kAda}, {"replay", honest()}, {"ticket", ticket["ticket"]}}.dump()).first, 400)
        << "a ticket is good for one run";
}

TEST_P(RunsTest, AnInstallHoldsOneNameARenameFreesTheOldOneAndItsBestsFollow) {
    // Gives kAda the name Ada and a row on the board, which the rename below has to carry along.
    submit(honest());
    verifyNext();
    const int height = (honest())["result"]["maxHeight"];
    std::string before = submit(honest()).second["id"];  // sent under the old name, played after the rename
    auto rename = [&](const std::string& name, const std::string& secret = kAda) {
        auto [status, body] = post("/vaultspire-php/public/names", json{{"secret", secret}, {"name", name}}.dump());
        return std::pair{status, json::parse(body, nullptr, false)};
    };
    auto [status, reply] = rename("Ada Lovelace");
    ASSERT_EQ(status, 200) << reply;
    EXPECT_EQ(reply, json::parse(R"({"name":"Ada Lovelace","freed":"Ada"})"));
    // The row keeps id 1 and its score, so the rename changes the entry in place and does not make
    // a second one.
    EXPECT_EQ(json::parse(get("/vaultspire-php/public/scores").second),
              json::parse(R"([{"id":1,"name":"Ada Lovelace","score":)" + std::to_string(height) + "}]"))
        << "the best follows its player to the new name";
    EXPECT_EQ(rename("Ada Lovelace", kOther).first, 409);
    EXPECT_EQ(rename("", kOther).first, 400);
    // Asking for the name already held succeeds but frees nothing, hence the null.
    EXPECT_EQ(rename("Ada Lovelace").second["freed"], nullptr) << "the name it holds already";
    // Plays the run stored in before, the one job still waiting, whose replay says Ada while its
    // install is by now called Ada Lovelace.
    verifyNext();
    json late = runStatus(before);
    EXPECT_EQ(late["status"], "verified") << late;
    EXPECT_EQ(late["name"], "Ada Lovelace") << "a run sent before the rename is ranked under the new name";

    // The old name is free for another install; a verified run under a new name is a rename too.
    EXPECT_EQ(submit(honest(), kOther).first, 202);
    verifyNext();
    // Waits until unixNow() shows a new second, about one second at most, so the Zed run is sent
    // in a later second than the rename. The order matters: as the late run showed, one sent
    // before a rename takes the name its install holds now, while one sent after it may bring a
    // new name.
    for (int64_t start = unixNow(); unixNow() == start;) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    json zed = honest();
    zed["player"]["name"] = "Zed";
    // Sent with kAda's secret, so it is Ada Lovelace who becomes Zed; Ada by now belongs to
    // kOther.
    std::string renamedByRun = submit(zed).second["id"];
    verifyNext();
    EXPECT_EQ(runStatus(renamedByRun)["name"], "Zed");
    json board = json::parse(get("/vaultspire-php/public/scores").second);
    std::set<std::string> names;
    // Gathered in a set because both rows come from the same recording and have equal heights, so
    // their order is not what is tested here.
    for (const json& row : board) names.insert(row["name"]);
    EXPECT_EQ(names, (std::set<std::string>{"Ada", "Zed"})) << board;
    EXPECT_EQ(rename("Ada Lovelace", kOther).first, 200) << "freed by the rename to Zed";
}

TEST_P(RunsTest, ADailyRunCountsOnlyOnTheDayItBeganAndKeepsItsGhostTrack) {
    const std::string today = vs::daily::boardOf("tower", vs::daily::dayOf(unixNow()));
    struct Case {
        std::string board;
        const char* reason;
        bool ranked;
    };
    const Case cases[] = {{today, "", true}, {"daily-2025-03-01", "the day is over", false}};
    // The length is given because the bytes include zeros: built from the literal alone, the
    // string would end before its first byte. The 9 counts two bytes, the five letters of track
    // and two more, and the store must give them back unchanged.
    const std::string ghost("\x00\x01track\xff\x00", 9);
    for (const Case& c : cases) {
        std::string id = submit(honest()).second["id"];
        std::optional<RunJob> job = takeRunJob(*store, "test", settings());
        ASSERT_TRUE(job);
        // Built by hand so that the board can be chosen: the recorded run stands in for a daily
        // one, and 25 is the height that must be listed, not the recorded one.
        vs::VerifyResult result;
        result.status = vs::VerifyResult::Status::Verified;
        result.height = 25;
        result.board = c.board;
        result.name = "Ada";
        result.gameSeconds = 60;
        result.ghostTrack = ghost;
        finishRunJob(*store, *job, result, settings());
        json done = runStatus(id);
        EXPECT_EQ(done["status"], "verified") << c.board;
        // A ranked run has no reason in its reply, and value() turns the absent key into the empty
        // string the first case expects.
        EXPECT_EQ(done.value("reason", ""), c.reason) << c.board;
        // A run whose day is over is still verified; it just gets an empty board name and no row,
        // and its ghost track is kept all the same.
        EXPECT_EQ(done["board"], c.ranked ? c.board : "") << c.board;
        EXPECT_EQ(get("/vaultspire-php/public/scores?board=" + c.board).second,
                  c.ranked ? R"([{"id":1,"name":"Ada","score":25}])" : "[]")
            << c.board;
        EXPECT_EQ(verifiedGhostTrack(*store, id), ghost) << c.board;
    }
    // An unknown id gives no value at all, which a caller can tell apart from a stored track that
    // is empty.
    EXPECT_EQ(verifiedGhostTrack(*store, std::string(32, 'f')), std::nullopt);
}

TEST_P(RunsTest, OnlyTheWorkerHoldingAJobsLeaseEndsIt) {
    std::string id = submit(honest()).second["id"];
    std::optional<RunJob> first = takeRunJob(*store, "first", settings());
    ASSERT_TRUE(first);
    // Ends the lease at once, without waiting for it to run out. The statement touches each row of
    // runs, which does no harm with a single run stored.
    store->sql("UPDATE runs SET lease_until = 0", {});  // its supervisor died: nothing renews the lease
    std::optional<RunJob> second = takeRunJob(*store, "second", settings());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, id);
    // Attempts counts the times a job was handed out, so taking it over after a lost lease makes
    // it 2.
    EXPECT_EQ(second->attempts, 2);
    vs::VerifyResult late;
    late.status = vs::VerifyResult::Status::Rejected;
    late.reason = "the first worker's late answer";
    // The first worker still has its copy of the job, but its lease has passed to the second, so
    // this verdict is dropped without changing the row.
    finishRunJob(*store, *first, late, settings());
    EXPECT_EQ(runStatus(id)["status"], "queued") << "the first worker no longer holds it";
    // Renewal checks the worker's name as well as the id: a worker that gets false has lost the
    // job.
    EXPECT_FALSE(renewRunJob(*store, id, "first", settings()));
    EXPECT_TRUE(renewRunJob(*store, id, "second", settings()));
    finishRunJob(*store, *second, verifier().verify(second->replay, {216'000, 30.0, 256u << 20}), settings());
    EXPECT_EQ(runStatus(id)["status"], "verified");
}

TEST_P(RunsTest, DecidedRunsGoAfterTheirDaysButTheBoardsTopRunAndWaitingOnesStay) {
    std::string top = submit(honest()).second["id"];
    verifyNext();
    json raised = honest();
    raised["result"]["maxHeight"] = raised["result"]["maxHeight"].get<int>() + 40;
    std::string rejected = submit(raised).second["id"];
    verifyNext();
    std::string waiting = submit(honest()).second["id"];
    // Eight days are 691'200 seconds. The time is passed in as an argument, so old age is tested
    // without waiting or changing stored times.
    const int64_t later = unixNow() + 8 * 86'400;
    EXPECT_EQ(forgetOldRuns(*store, settings(), unixNow()), 0) << "within their days";
    // Three runs are old enough by now, yet one goes: the rejected run. The verified one leads its
    // board, and the waiting one has no verdict.
    EXPECT_EQ(forgetOldRuns(*store, settings(), later), 1);
    EXPECT_EQ(runStatus(top)["status"], "verified") << "the board's top run stays: its ghost is raced";
    EXPECT_EQ(get(kRuns + "/" + rejected).first, 404);
    EXPECT_EQ(runStatus(waiting)["status"], "queued");
    // Puts 500 above the recorded run without submitting anything, so that run loses the top place
    // that protected it.
    store->save(kTowerBoard, "Zed", 500);
    EXPECT_EQ(forgetOldRuns(*store, settings(), later), 1);
    EXPECT_EQ(get(kRuns + "/" + top).first, 404) << "no longer the top, it goes too";
}

// Runs each test once per store; the printed name ends in sqlite or postgres, which tells at once
// which store failed.
INSTANTIATE_TEST_SUITE_P(Stores, RunsTest, ::testing::Values("sqlite", "postgres"), [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vss::test
