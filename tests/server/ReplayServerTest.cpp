// Shared replays over HTTP on each store: kept under unguessable ids, served by address, opens
// counted once per receiver and handed to the sharer (who proves it with the secret) once.
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "server/RateLimits.h"
#include "server/ReplayApi.h"
#include "server/ScoreRules.h"
#include "server/ShareRules.h"

namespace vss::test {
namespace {

using nlohmann::json;

// Exercises shared replays from upload to expiry through the HTTP routes, with the store touched
// directly only to set scores and run the sweep. The fixture's helpers share a replay, report an
// open and read the sharer's news; they use one sender secret by default, so a share and the news
// about it belong together. The tests cover what an upload may hold, who counts as a new receiver,
// and when a replay is removed. A derived fixture repeats the setup with very little room, to show
// that replays are refused while scores are still saved.
const std::string kReplays = "/vaultspire-php/public/replays";
const std::string kNews = "/vaultspire-php/public/shares/news";
const std::string kSecret = "sender-secret-0123456789";

// A small replay that the server accepts, with no events. The player id is the part that matters
// to the opens: a receiver with the same id is taken for the sharer.
json replayOf(const std::string& player) {
    return {{"format", "vaultspire-replay"},
            {"version", 1},
            {"scene", "gameplay"},
            {"seed", 7},
            {"player", {{"name", "Ada"}, {"id", player}}},
            {"frames", 120},
            {"events", json::array()}};
}

class ReplayServerTest : public ServerFixture {
protected:
    // Shares a replay; its id.
    std::string share(const json& replay, const std::string& secret = kSecret) {
        // The secret travels beside the replay and not inside it, so it is not part of what is
        // later served to others.
        auto [status, body] = post(kReplays, json{{"secret", secret}, {"replay", replay}}.dump());
        EXPECT_EQ(status, 201) << body;
        return json::parse(body, nullptr, false).value("id", "");
    }
    // An open as the game reports it: the receiver's player id and its install's secret ("" for none).
    int open(const std::string& id, const std::string& receiver, bool first, bool* counted = nullptr,
             const std::string& secret = "receiver-secret-00000") {
        json body{{"receiver", receiver}, {"firstLaunch", first}};
        if (!secret.empty()) body["secret"] = secret;
        auto [status, reply] = post(kReplays + "/" + id + "/opens", body.dump());
        // Written only on status 200. Callers therefore preset the flag to the value they do not
        // expect, and an open that failed cannot pass for a right answer.
        if (counted && status == 200) *counted = json::parse(reply)["counted"].get<bool>();
        return status;
    }
    // Reading has an effect: the opens returned are handed out and do not come again, so a second
    // call without a new open gives an empty list.
    json news(const std::string& secret = kSecret) {
        auto [status, body] = post(kNews, json{{"secret", secret}}.dump());
        EXPECT_EQ(status, 200) << body;
        return json::parse(body, nullptr, false)["opens"];
    }
};

TEST_P(ReplayServerTest, ASharedReplayIsServedByItsAddressUnderARandomId) {
    json replay = replayOf("sender1");
    std::set<std::string> ids;
    // The same replay five times over; a set drops repeats, so a size of 5 means that equal
    // content did not lead to equal ids.
    for (int i = 0; i < 5; ++i) ids.insert(share(replay));
    ASSERT_EQ(ids.size(), 5u) << "every share gets an id of its own";
    for (const std::string& id : ids) {
        EXPECT_TRUE(validReplayId(id)) << id;
        auto [status, body] = get(kReplays + "/" + id);
        ASSERT_EQ(status, 200);
        EXPECT_EQ(json::parse(body), replay);
    }
    // The last one holds encoded slashes and would decode to a path that climbs out of a folder;
    // it must be just another unknown id.
    for (const std::string& unknown : {std::string(32, '0'), std::string("nope"), std::string("..%2F..%2Fetc")})
        EXPECT_EQ(get(kReplays + "/" + unknown).first, 404) << unknown;
    EXPECT_EQ(open(std::string(32, 'a'), "bo", false), 404);
}

TEST_P(ReplayServerTest, HostileOrOversizedUploadsAreRefusedAndNothingIsStored) {
    json deep = json::array();
    // A hundred lists inside one another, far past the depth that a body may have.
    for (int i = 0; i < 100; ++i) deep = json::array({deep});
    // Replaces one field of a replay that is otherwise accepted, so the refusal can be put down to
    // that field.
    auto with = [](const char* key, json value) {
        json r = replayOf("sender1");
        r[key] = std::move(value);
        return json{{"secret", kSecret}, {"replay", r}}.dump();
    };
    json big = replayOf("sender1");
    // The string alone is as long as the largest replay allowed, and the rest of the JSON takes it
    // over.
    big["events"] = json::array({std::string(kMaxReplayBytes, 'x')});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "secret=x&replay=y"},
        {"an array", "[1,2]"},
        {"no secret", json{{"replay", replayOf("s")}}.dump()},
        {"a short secret", json{{"secret", "abc"}, {"replay", replayOf("s")}}.dump()},
        {"a secret with quotes", json{{"secret", "'); DROP TABLE shared_replays;--"}, {"replay", replayOf("s")}}.dump()},
        {"no replay", json{{"secret", kSecret}}.dump()},
        {"a replay that is text", json{{"secret", kSecret}, {"replay", "hello"}}.dump()},
        {"another format", with("format", "other")},
        {"a newer version", with("version", 2)},
        {"version as text", with("version", "1")},
        {"no player id", with("player", {{"name", "x"}})},
        {"a player id with a newline", with("player", {{"id", "a\nb"}})},
        {"too many frames", with("frames", 1u << 30)},
        {"events not a list", with("events", 5)},
        {"deeply nested", with("events", deep)},
        {"oversized", json{{"secret", kSecret}, {"replay", big}}.dump()},
        // A replay holds only what a player does: one that would drive the game of whoever opens it is refused.
        {"a value of the game written", with("sets", json::array({json::array({"Player.Bullet.maxBullets", 1000000000})}))},
        {"an operation called", with("events", json::array({json::array({0, "input", "call World.Scoring.ShareToTW"})}))},
        {"a scene file of its own", with("scene", "/etc/passwd.json")},
        {"an overflowing advertising counter", with("services", {{"ads", {{"DeathNumber", 2147483647}}}})},
    };
    for (const auto& [what, body] : cases) {
        auto [status, reply] = post(kReplays, body);
        // 400 answers bad content and 413 a body that is too large; the JSON error is then checked
        // for the 400 replies.
        EXPECT_TRUE(status == 400 || status == 413) << what << ": " << status << " " << reply;
        if (status == 400) {
            EXPECT_TRUE(json::parse(reply, nullptr, false).contains("error")) << what << ": " << reply;
        }
    }
    EXPECT_EQ(news().size(), 0u);
    // The tables are still there: a good share goes in after the hostile ones.
    EXPECT_TRUE(validReplayId(share(replayOf("sender1"))));
}

TEST_P(ReplayServerTest, ABodyMayNestThirtyTwoLevelsAndNoMore) {
    // The body is level 1 and its replay level 2; a list of its own brings the rest (events must
    // be events).
    auto nested = [](int levels) {
        // The innermost list is level 3, and each turn of the loop wraps it once more. For 32
        // levels the loop runs from 3 to 31, which is 29 wraps, and 3 + 29 = 32.
        json inner = json::array({1});
        for (int i = 3; i < levels; ++i) inner = json::array({inner});
        json replay = replayOf("sender1");
        replay["notes"] = inner;
        return json{{"secret", kSecret}, {"replay", replay}}.dump();
    };
    EXPECT_EQ(post(kReplays, nested(kMaxJsonDepth)).first, 201);
    // One level more is the smallest body that must fail, so the two requests together pin the
    // limit exactly.
    auto [status, reply] = post(kReplays, nested(kMaxJsonDepth + 1));
    EXPECT_EQ(status, 400);
    EXPECT_NE(reply.find("deeper than 32 levels"), std::string::npos) << reply;
}

TEST_P(ReplayServerTest, EachReceivingInstallCountsOnceAndTheSharerHearsEachOpenOnceWithTheSecretOnly) {
    std::string id = share(replayOf("sender1"));
    const std::string bo = "bo-install-secret-0001", cy = "cy-install-secret-0002";
    struct Open {
        const char* receiver;
        std::string secret;
        bool first;
        bool counted;
    };
    const Open opens[] = {
        {"bo", bo, true, true},
        {"bo", bo, false, false},        // the same install again
        {"bo-again", bo, false, false},  // the same install under an invented player id
        {"cy", cy, false, true},
        {"sender1", "s-install-secret-003", false, false},  // the sharer's own player id
        {"someone", kSecret, false, false},                 // the sharer's own install
        {"dee", "", true, false},                           // no secret: answered, counted nowhere
    };
    for (const Open& o : opens) {
        // Starts as the opposite of what is expected, so a reply that left it unset would fail.
        bool counted = !o.counted;
        EXPECT_EQ(open(id, o.receiver, o.first, &counted, o.secret), 200) << o.receiver;
        EXPECT_EQ(counted, o.counted) << o.receiver;
    }
    // A thousand receivers invented by one install are one receiver.
    for (int i = 0; i < 40; ++i) {
        bool counted = true;
        open(id, "invented" + std::to_string(i), true, &counted, bo);
        EXPECT_FALSE(counted) << i;
    }
    for (const std::string& bad :
         {std::string(R"({"receiver":"a b","firstLaunch":true})"), std::string(R"({"receiver":"bo","firstLaunch":"yes"})"),
          std::string(R"({"receiver":""})"), std::string(R"({"receiver":"bo","firstLaunch":true,"secret":"short"})"),
          std::string("receiver=bo")})
        EXPECT_EQ(post(kReplays + "/" + id + "/opens", bad).first, 400) << bad;
    // The id is looked up even when there is no secret and nothing could be counted.
    EXPECT_EQ(open(std::string(32, 'b'), "bo", false, nullptr, ""), 404) << "an unknown replay, with no secret either";

    // The player id is public; only the secret the share carried reads its news.
    EXPECT_EQ(news("someone-elses-secret-000").size(), 0u);
    // Giving the player id in place of the secret is an error, not an empty list.
    EXPECT_EQ(post(kNews, json{{"player", "sender1"}}.dump()).first, 400);
    // Listed in the order in which they were counted. Bo's entry keeps firstLaunch true from the
    // first open; the repeats with other values did not change it, and dee's open without a secret
    // is absent.
    EXPECT_EQ(news(), json::array({{{"receiver", "bo"}, {"firstLaunch", true}}, {{"receiver", "cy"}, {"firstLaunch", false}}}));
    EXPECT_EQ(news().size(), 0u) << "each open is handed out once";
    // Dee opened this before without a secret, which left no trace, so this open is the first that
    // counts.
    EXPECT_EQ(open(id, "dee", false, nullptr, "dee-install-secret-04"), 200);
    EXPECT_EQ(news(), json::array({{{"receiver", "dee"}, {"firstLaunch", false}}}));
}

TEST_P(ReplayServerTest, ASharedReplayExpiresAfterItsDaysUnlessItsRunTopsAShownBoard) {
    // Sets the name and height in the result, the two things that these cases vary against the
    // scores on the board.
    auto run = [](const char* name, int height) {
        json r = replayOf("sender1");
        r["player"]["name"] = name;
        r["result"] = {{"maxHeight", height}};
        return r;
    };
    // Four shares and one survivor. Ada's 30 is what the tower board shows at its top; her 10 has
    // the right name but the wrong height, Bob's 20 is second, and Cy's 50 is found only among the
    // claims.
    std::string top = share(run("Ada", 30)), below = share(run("Bob", 20)), older = share(run("Ada", 10)),
                claimed = share(run("Cy", 50));
    store->save("tower", "Ada", 30);
    store->save("tower", "Bob", 20);
    store->save(claimsBoard("tower"), "Cy", 50);  // a bare claim tops nothing the game shows
    // Left unread on purpose: the news check after the sweep can then show that this open has
    // gone.
    ASSERT_EQ(open(below, "bo", true), 200);
    // The sweep is told what time it is, so the test hands it a later moment instead of waiting;
    // the days allowed end between the 29th and the 31st.
    const int64_t now = unixNow();
    EXPECT_EQ(expireSharedReplays(*store, settings(), now + 29 * 86'400), 0) << "within its days";
    EXPECT_EQ(expireSharedReplays(*store, settings(), now + 31 * 86'400), 3);
    EXPECT_EQ(get(kReplays + "/" + top).first, 200) << "the board's top run stays";
    for (const std::string& gone : {below, older, claimed}) EXPECT_EQ(get(kReplays + "/" + gone).first, 404) << gone;
    EXPECT_EQ(news().size(), 0u) << "its opens went with it";
    // Once another run tops the board, the kept one goes at the next sweep.
    store->save("tower", "Bob", 45);
    // The same moment as the sweep before, so time is not what changed: Bob's 45 has replaced
    // Ada's 30 at the top. The count is 1 because the other three are already gone.
    EXPECT_EQ(expireSharedReplays(*store, settings(), now + 31 * 86'400), 1);
    EXPECT_EQ(get(kReplays + "/" + top).first, 404);
}

// Room for about three replays, and on SQLite a disk reserve larger than any disk when asked.
class ReplayRoomTest : public ReplayServerTest {
protected:
    // Room for three copies of the test's replay and ten bytes over, so a fourth cannot fit. The
    // disk reserve is raised only in tests with "Disk" in their name, because settings() has no
    // parameter to tell it which test is asking; renaming such a test changes its setup. The
    // reserve of 2^62 bytes is more than any disk has free.
    ServerSettings settings() const override {
        ServerSettings s;
        s.replayStoreMaxBytes = 3 * replayOf("sender1").dump().size() + 10;
        if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("Disk") != std::string::npos)
            s.diskReserveBytes = uint64_t{1} << 62;
        return s;
    }
};

TEST_P(ReplayRoomTest, ReplaysPastTheirRoomAreRefusedAndScoreSavesGoOn) {
    for (int i = 0; i < 3; ++i) share(replayOf("sender1"));
    // Sent through the client itself because post() returns just the status and the body, and the
    // Retry-After header is needed too.
    auto refused =
        client->Post(kReplays.c_str(), json{{"secret", kSecret}, {"replay", replayOf("sender1")}}.dump(), "text/plain");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 507);
    EXPECT_TRUE(json::parse(refused->body, nullptr, false).contains("error")) << refused->body;
    EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
    // Saving a score is a GET with the name and the number in its path, and it does not draw on
    // the replays' room.
    EXPECT_EQ(get("/vaultspire-php/public/scores/Ada/12").first, 200);
}

TEST_P(ReplayRoomTest, ExpiredReplaysGiveTheirRoomBack) {
    for (int i = 0; i < 3; ++i) share(replayOf("sender1"));
    // None of the three tops a board, so all of them expire and the whole room is free.
    EXPECT_EQ(expireSharedReplays(*store, settings(), unixNow() + 31 * 86'400), 3);
    // Three again and not one: the room must come back in full, not just enough for the next
    // share.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(validReplayId(share(replayOf("sender1")))) << i;
}

TEST_P(ReplayRoomTest, AlmostFullDiskRefusesReplaysAndKeepsSaving) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "PostgreSQL keeps its own disk";
    // Not done with share(), which expects a 201. Nothing has been stored yet, so the replays' own
    // room is empty and the refusal comes from the disk reserve.
    auto [status, body] = post(kReplays, json{{"secret", kSecret}, {"replay", replayOf("sender1")}}.dump());
    EXPECT_EQ(status, 507) << body;
    EXPECT_EQ(get("/vaultspire-php/public/scores/Ada/12").first, 200);
}

// The fixture derives from ReplayServerTest but does not inherit its tests; GoogleTest runs those
// registered under each suite's own name, so both suites need an instantiation.
INSTANTIATE_TEST_SUITE_P(Stores, ReplayRoomTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Stores, ReplayServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vss::test
