// The score client against the real score server and against servers that misbehave.
#include <chrono>

#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "game/scores/Backend.h"
#include "game/scores/ScoreServerSettings.h"
#include "tests/game/GameFixture.h"
#include "tests/game/scores/TestServers.h"
#include "tests/support/Settle.h"

using namespace vs;
using namespace vs::test;

namespace vs::test {
// Rows print by name, not as bytes.
std::string misbehaviourName(Misbehaviour how) {
    // The enumerator's number is the index, so the names must stay in the order of Misbehaviour
    // and a new kind needs its name at the matching place.
    static const char* const names[] = {"NeverAnswers",  "SlowForever", "EndlessBody",  "TenMegabytes",
                                        "MalformedJson", "WrongTypes",  "RedirectLoop", "Reset"};
    return names[static_cast<int>(how)];
}
void PrintTo(Misbehaviour how, std::ostream* os) { *os << misbehaviourName(how); }
}  // namespace vs::test

namespace {

// Runs the score client inside a stepping engine. A test points the settings at a server, starts a
// call, and steps frames until its handle is done; a reply is delivered during a frame, so waiting
// without step() would not complete it.
class BackendTest : public GameFixture {
protected:
    // Frames (with a little real time between them) until the handle completes, 10 s at most.
    template <class T>
    bool waitFor(const Completion<T>& c) {
        // Returns false when the time is up, so callers assert on it before they read value().
        return settleUntil([&] { return c.done(); }, std::chrono::seconds(10), [&] { step(); });
    }
    // The client takes the server from this setting when a call is made; an empty string means
    // offline.
    void pointAt(const std::string& base) { engine->settings().setString("scoreServer", base); }
    std::string listing(const std::string& base) { return base + "/vaultspire-php/public/scores?limit=10"; }
};

TEST_F(BackendTest, TheSaveAddressKeepsTheNameOneSegmentAndTheMinusSign) {
    struct Case {
        const char* name;
        int32_t score;
        const char* address;
    };
    // The name has to stay one path segment. In "a b/c?d" a bare slash would split it and a bare
    // question mark would start a query, so they become %2F and %3F. The emoji is four UTF-8 bytes
    // and each is escaped by itself, while the marks - _ . ~ stay as they are.
    for (Case c : {Case{"Ada", 12, "B/vaultspire-php/public/scores/Ada/12"},
                   Case{"a b/c?d", 7, "B/vaultspire-php/public/scores/a%20b%2Fc%3Fd/7"},
                   Case{"\"q\"+&#%", 1, "B/vaultspire-php/public/scores/%22q%22%2B%26%23%25/1"},
                   Case{"\xF0\x9F\x98\x80", -3, "B/vaultspire-php/public/scores/%F0%9F%98%80/-3"},
                   Case{"x-y_z.~", 5, "B/vaultspire-php/public/scores/x-y_z.~/5"}})
        EXPECT_EQ(Backend::saveAddress("B", c.name, c.score), c.address) << c.name;
}

TEST_F(BackendTest, AModesBoardIsAQueryAndTheTowersAddressesStayAsTheyWere) {
    ScoreServerSettings settings;
    settings.base = "B";
    // An empty board adds nothing to the address. A named one starts the query of a save with
    // ?board= but follows the limit of a listing with &board=.
    EXPECT_EQ(Backend::saveAddress("B", "Ada", 12, ""), "B/vaultspire-php/public/scores/Ada/12");
    EXPECT_EQ(settings.listingAddress(10, ""), "B/vaultspire-php/public/scores?limit=10");
    EXPECT_EQ(Backend::saveAddress("B", "Ada", 12, "jetpack"), "B/vaultspire-php/public/scores/Ada/12?board=jetpack");
    EXPECT_EQ(settings.listingAddress(3, "shaft"), "B/vaultspire-php/public/scores?limit=3&board=shaft");
    // A scene's board with odd characters stays one query value; the server refuses it.
    EXPECT_EQ(settings.listingAddress(1, "a&b c"), "B/vaultspire-php/public/scores?limit=1&board=a%26b%20c");
}

TEST_F(BackendTest, NothingIsSentForAnEmptyNameAZeroScoreOrWhileOffline) {
    // A server is set here so that the first two calls must stop because of the name or the score,
    // not because the game is offline.
    pointAt("http://127.0.0.1:9");
    // No frame has been stepped, so the handle must come back already complete and a caller need
    // not wait for it.
    EXPECT_TRUE(Backend::SaveScore(*engine, "", 10).done());
    EXPECT_TRUE(Backend::SaveScore(*engine, "Ada", 0).done());
    pointAt("");
    EXPECT_TRUE(Backend::SaveScore(*engine, "Ada", 10).done());
    EXPECT_EQ(engine->module<HttpClient>().inFlight(), 0u);
}

TEST_F(BackendTest, SavesAndReadsTheBoardOfTheRealServerManyCallsAtOnce) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    ASSERT_GT(server.port(), 0);
    pointAt(server.base());
    std::vector<Completion<Nothing>> saves;
    for (auto [name, score] : std::vector<std::pair<std::string, int>>{
             {"a b/c?", 30}, {"\"Quote\" 'n", 50}, {"\xF0\x9F\x98\x80 emoji", 40}, {"abcdefghijklmnopqrstuvwx", 20}})
        saves.push_back(Backend::SaveScore(*engine, name, score));
    // All four calls were started without a frame between them, so they are open together and none
    // has been delivered yet.
    EXPECT_EQ(engine->module<HttpClient>().inFlight(), 4u);
    for (const auto& s : saves) EXPECT_FALSE(s.done()) << "completes in a later frame, not inside the call";
    for (const auto& s : saves) ASSERT_TRUE(waitFor(s));
    // A score sent so is a claim: kept beside the board, never on it; the board shows verified runs.
    std::vector<vss::ScoreEntry> claims = server.store().top(vss::claimsBoard(vss::kTowerBoard), 10);
    // The size is asserted before claims[0] is read. The highest score comes first, so that entry
    // is the 50.
    ASSERT_EQ(claims.size(), 4u);
    EXPECT_EQ(claims[0].name, "\"Quote\" 'n");
    // Puts the claims on the board by hand, as Get() reads only the board and would find it empty
    // otherwise.
    for (const vss::ScoreEntry& c : claims) server.store().save(vss::kTowerBoard, c.name, c.score);
    Completion<ScoreList> board = Backend::Get(*engine, listing(server.base()));
    ASSERT_TRUE(waitFor(board));
    // value() is itself optional: a finished call with no list inside means that the read failed.
    ASSERT_TRUE(board.value().has_value());
    const std::vector<Score>& list = *board.value();
    ASSERT_EQ(list.size(), 4u);
    // Sent as 30, 50, 40, 20, the scores come back as 50, 40, 30, 20, which fixes the order of the
    // names below.
    EXPECT_EQ(list[0].name, "\"Quote\" 'n");
    EXPECT_EQ(list[1].name, "\xF0\x9F\x98\x80 emoji");
    EXPECT_EQ(list[2].name, "a b/c?");
    EXPECT_EQ(list[3].name, "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(list[3].score, 20);
    EXPECT_GT(list[0].id, 0);
}

TEST_F(BackendTest, ReadsOnlyAnArrayOfScoreObjects) {
    struct Case {
        const char* body;
        int entries;  // -1: no list
    };
    // One bad entry refuses the whole list: a score as text, a null name, an id of 4294967296 (two
    // to the 32nd) or a number too large for a double. A missing field or an unknown one is
    // accepted, and [] is a valid list of 0 entries, not a failure.
    for (Case c :
         {Case{"[]", 0}, Case{R"([{"id":3,"name":"Ada","score":9,"extra":[1]}])", 1}, Case{R"([{"name":"NoId"}])", 1},
          Case{"<html>502</html>", -1}, Case{R"({"id":1})", -1}, Case{"[1,2]", -1}, Case{R"([{"score":"9"}])", -1},
          Case{R"([{"id":4294967296}])", -1}, Case{R"([{"name":null}])", -1}, Case{"", -1}, Case{R"([{"score":1e999}])", -1}}) {
        std::string error;
        ScoreList list = Backend::parseScores(c.body, error);
        EXPECT_EQ(list ? static_cast<int>(list->size()) : -1, c.entries) << c.body;
        // The error text must be set exactly when there is no list, so a caller can go by either.
        EXPECT_EQ(error.empty(), c.entries >= 0) << c.body;
    }
    // A reply of nothing but opening brackets (a megabyte of them) is refused for its depth.
    for (const std::string& deep : {std::string(1 << 20, '['), std::string(40, '[') + std::string(40, ']'),
                                    "[{\"id\":1,\"extra\":" + std::string(40, '[') + std::string(40, ']') + "}]"}) {
        std::string error;
        EXPECT_FALSE(Backend::parseScores(deep, error)) << deep.substr(0, 50);
        // Forty levels go past the limit of 32. The first text never closes its brackets, yet the
        // message must name the depth; the third hides the nesting in a field the client ignores,
        // so the limit covers unused parts too.
        EXPECT_NE(error.find("deeper than 32 levels"), std::string::npos) << error;
    }
    std::string error;
    ScoreList one = Backend::parseScores(R"([{"id":3,"name":"Ada","score":9,"extra":1},{"name":"B"}])", error);
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)[0].id, 3);
    EXPECT_EQ((*one)[0].name, "Ada");
    EXPECT_EQ((*one)[0].score, 9);
    // The second object had only a name; its missing id and score read as 0.
    EXPECT_EQ((*one)[1].id, 0);
    EXPECT_EQ((*one)[1].score, 0);
}

// A player may lower the reply limit, never raise it past what a board can need: each reply is
// read on the game's frame.
TEST_F(BackendTest, TheReplyLimitStaysWithinAMebibyte) {
    struct Case {
        int bytes;
        size_t used;
    };
    // Values up to 1 << 20 are kept, so 4096 stays 4096, while 64 << 20 comes down to 1048576. The
    // last row is close to the largest 32-bit int and must be cut the same way.
    for (Case c : {Case{4096, 4096}, Case{1 << 20, 1 << 20}, Case{64 << 20, 1 << 20}, Case{2000000000, 1 << 20}}) {
        engine->settings().setInt("scoreMaxReplyBytes", c.bytes);
        EXPECT_EQ(ScoreServerSettings::load(*engine).limits.maxReplyBytes, c.used) << c.bytes;
    }
}

class HostileServerTest : public BackendTest, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(HostileServerTest, GivesNoListAndOneLogLine) {
    HostileServer server(GetParam());
    pointAt(server.base());
    // Both limits are set before the call and are far below the 10 s of waitFor(), so a silent
    // server ends by the client's own timeout and not by the test's.
    engine->settings().setInt("scoreConnectTimeoutMs", 1000);
    engine->settings().setInt("scoreTimeoutMs", 1500);
    LogCapture log;
    Completion<ScoreList> board = Backend::Get(*engine, listing(server.base()));
    ASSERT_TRUE(waitFor(board));
    // The handle completes even on failure; the empty value is what tells the caller that there is
    // no board.
    EXPECT_FALSE(board.value().has_value());
    EXPECT_EQ(log.countStartingWith("warning: score server: no board"), 1);
    // Together with the count above, this shows that the one warning is the only line logged. The
    // condition keeps the message from reading lines[0] of an empty log.
    EXPECT_EQ(log.lines.size(), 1u) << (log.lines.empty() ? "" : log.lines[0]);
    // A save to the same server is let go the same way, and the game goes on.
    Completion<Nothing> save = Backend::SaveScore(*engine, "Ada", 5);
    ASSERT_TRUE(waitFor(save));
    // A few more frames after the failed save show that the engine still runs.
    step(3);
}

// The kinds are listed by hand, so a new Misbehaviour is not tested until it is added here as well
// as to the names.
INSTANTIATE_TEST_SUITE_P(Misbehaviours, HostileServerTest,
                         ::testing::Values(Misbehaviour::NeverAnswers, Misbehaviour::SlowForever, Misbehaviour::EndlessBody,
                                           Misbehaviour::TenMegabytes, Misbehaviour::MalformedJson, Misbehaviour::WrongTypes,
                                           Misbehaviour::RedirectLoop, Misbehaviour::Reset),
                         [](const auto& info) { return misbehaviourName(info.param); });

TEST_F(BackendTest, AScoreSentJustBeforeTheEndStillArrives) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    pointAt(server.base());
    Completion<Nothing> save = Backend::SaveScore(*engine, "Quitter", 64);
    // Makes sure the call is still open when the engine goes, otherwise the test would prove
    // nothing.
    EXPECT_FALSE(save.done());
    // Closing the engine has to finish the open call, so the server, declared earlier, must still
    // be alive here. The handle outlives the engine and can be asked afterwards.
    engine.reset();  // the program ends at once, without another frame
    EXPECT_TRUE(save.done());
    std::vector<vss::ScoreEntry> top = server.store().top(vss::claimsBoard(vss::kTowerBoard), 10);
    // The score is read straight from the server's store, as there is no engine left to fetch it.
    // It lies among the claims, like any score sent with SaveScore().
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "Quitter");
    EXPECT_EQ(top[0].score, 64);
}

TEST_F(BackendTest, ACallOutlivesTheSceneThatMadeIt) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    pointAt(server.base());
    engine->loadSceneNow("gameplay");
    engine->startPending();
    Backend* backend = object("World").get<Backend>();
    ASSERT_NE(backend, nullptr);
    // Started through the component and not the static call, so that the request has an owner in
    // the scene to lose.
    Completion<ScoreList> board = backend->Get(listing(server.base()));
    // Reloading destroys World, so the backend pointer must not be used from here on. Only the
    // board handle, held by the test, is still good.
    engine->loadSceneNow("gameplay");  // the component that asked is gone
    ASSERT_TRUE(waitFor(board));
    EXPECT_TRUE(board.value().has_value());
}

}  // namespace
