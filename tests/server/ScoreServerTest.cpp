// The score server over HTTP, the same tests on each store: bare claims are kept and ranked among
// themselves, and the listing shows the board of verified runs only.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "server/ScoreRules.h"

namespace vss::test {
namespace {

using nlohmann::json;

// Drives the score routes with raw GET targets and checks status codes, JSON replies and ranking.
// Scores sent through save() go to a claims board that claims() reads straight from the store,
// while list() asks the server for its public listing, so a test can tell the two apart. The
// fixture starts a new server, store and client for each test, and so ranks and counts begin from
// an empty board.
const std::string kSave = "/vaultspire-php/public/scores/";
const std::string kList = "/vaultspire-php/public/scores";

class ScoreServerTest : public ServerFixture {
protected:
    // The name must arrive percent-escaped, because the fixture's client sends targets untouched.
    // The score is text so that a caller controls exactly what goes into the path.
    json save(const std::string& escapedName, const std::string& score) {
        auto [status, body] = get(kSave + escapedName + "/" + score);
        EXPECT_EQ(status, 200) << body;
        // With exceptions off, a malformed body gives a discarded value instead of throwing here;
        // the status check above has already printed the body if the request failed.
        return json::parse(body, nullptr, false);
    }
    json list(const std::string& query = "") {
        auto [status, body] = get(kList + query);
        EXPECT_EQ(status, 200) << body;
        return json::parse(body, nullptr, false);
    }
};

TEST_P(ScoreServerTest, KeepsEachPlayersBestAndListsBestFirstWithEarlierTiesAbove) {
    json first = save("Ada", "40");
    EXPECT_EQ(first["score"], 40);
    EXPECT_EQ(first["rank"], 1);
    EXPECT_EQ(first["improved"], true);
    save("Bob", "75");
    save("Cy", "40");  // ties with Ada, who got there first
    // Ada's best stays 40, so she ranks behind Bob's 75 but ahead of Cy, who reached 40 later:
    // rank 2.
    json lower = save("Ada", "12");
    EXPECT_EQ(lower["score"], 40) << "a lower climb keeps the best";
    EXPECT_EQ(lower["improved"], false);
    EXPECT_EQ(lower["rank"], 2);

    EXPECT_EQ(list(), json::array()) << "a claim never reaches the board the game shows";
    json board = claims();
    ASSERT_TRUE(board.is_array());
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0]["name"], "Bob");
    EXPECT_EQ(board[1]["name"], "Ada");
    EXPECT_EQ(board[2]["name"], "Cy");
    for (const json& e : board) EXPECT_TRUE(e["id"].is_number_integer());

    json raised = save("Cy", "76");
    EXPECT_EQ(raised["rank"], 1);
    EXPECT_EQ(raised["improved"], true);
    // Compares the whole entry, so an extra or missing field fails too. Limit 1 leaves just the
    // top row, Cy with 76 against Bob's 75.
    EXPECT_EQ(claims(kTowerBoard, 1), json::array({{{"id", raised["id"]}, {"name", "Cy"}, {"score", 76}}}));
    // The entry keeps its id when it improves.
    EXPECT_EQ(raised["id"], claims()[0]["id"]);
}

TEST_P(ScoreServerTest, AWebPageFromAnotherAddressMayReadEveryReply) {
    httplib::Client c("127.0.0.1", port);
    // Appended, not concatenated: GCC 12 at -O3 misreads `kSave + "..."` in a list as an overflow.
    std::vector<std::string> targets{kList, kSave, kSave, "/elsewhere"};
    targets[1] += "Ada/12";
    targets[2] += "Ada/x";
    // The targets cover a listing, an accepted save, a refused score and a path with no route,
    // since a browser needs the header on error replies as well.
    for (const std::string& target : targets) {
        auto r = c.Get(target.c_str());
        ASSERT_TRUE(r) << target;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*") << target;
    }
}

TEST_P(ScoreServerTest, ListingLimitIsOneToAHundredDefaultTen) {
    // Writes directly to the listed board, which claims over HTTP never reach. 105 rows exceed the
    // largest limit, so getting 100 back below shows the limit at work and not the end of the
    // data.
    for (int i = 1; i <= 105; ++i) store->save(kTowerBoard, "p" + std::to_string(i), i);  // as verified runs rank
    EXPECT_EQ(list().size(), 10u);
    EXPECT_EQ(list()[0]["score"], 105);
    EXPECT_EQ(list("?limit=1").size(), 1u);
    EXPECT_EQ(list("?limit=100").size(), 100u);
    EXPECT_EQ(list("?other=x&limit=3").size(), 3u);
    // 0 and 101 sit just outside the range; the others are an empty value, text, a sign, trailing
    // characters and a broken escape. Each must be refused, not clamped or replaced by the
    // default.
    for (const char* bad : {"?limit=0", "?limit=101", "?limit=abc", "?limit=", "?limit=-1", "?limit=5x", "?limit=%zz"}) {
        auto [status, body] = get(kList + bad);
        EXPECT_EQ(status, 400) << bad;
        EXPECT_TRUE(json::parse(body, nullptr, false).contains("error")) << body;
    }
}

TEST_P(ScoreServerTest, RefusesBadNamesAndScoresWithAOneLineJsonError) {
    // One character over the longest name that OddNamesRoundTripAsText expects to be accepted,
    // which is 24.
    const std::string longName(25, 'x');
    // Names fail for being empty, too long, invalid UTF-8 (%C0%AF is an overlong slash), holding a
    // control character or having a broken escape. Scores fail for range, sign, space, fraction or
    // overflow: 99999999999999 does not fit in 32 bits.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"", "10"},
        {longName, "10"},
        {"%FF%FE", "10"},
        {"a%0Ab", "10"},
        {"a%00", "10"},
        {"%C0%AF", "10"},
        {"Ada", "0"},
        {"Ada", "-5"},
        {"Ada", "abc"},
        {"Ada", "1000001"},
        {"Ada", "99999999999999"},
        {"Ada", "+5"},
        {"Ada", "%205"},
        {"Ada", "5.5"},
        {"Ad%G1", "10"},
        {"Ada%", "10"},
    };
    for (const auto& [name, score] : bad) {
        auto [status, body] = get(kSave + name + "/" + score);
        EXPECT_EQ(status, 400) << name << " / " << score;
        json j = json::parse(body, nullptr, false);
        EXPECT_TRUE(j.is_object() && j["error"].is_string()) << body;
        EXPECT_EQ(body.find('\n'), std::string::npos);
    }
    EXPECT_EQ(claims().size(), 0u) << "nothing refused was stored";
    EXPECT_EQ(get("/nowhere").first, 404);
    // Unescaped slashes split the name into extra segments, so no route matches; a slash sent as
    // %2F is an ordinary character of the name.
    EXPECT_EQ(get(kSave + "a/b/c/1").first, 404);
    EXPECT_EQ(client->Post(kList.c_str(), "", "text/plain")->status, 405);
}

TEST_P(ScoreServerTest, OddNamesRoundTripAsText) {
    // Each name as the game escapes it: one path segment.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"a b", "a%20b"},
        {"a/b", "a%2Fb"},
        {"what?", "what%3F"},
        {"\"quoted\" 'n", "%22quoted%22%20%27n"},
        {"x');DROP TABLE scores;--", "x%27%29%3BDROP%20TABLE%20scores%3B--"},
        {"\xF0\x9F\x98\x80 climber", "%F0%9F%98%80%20climber"},
        {"a+b", "a%2Bb"},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9"
         "%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9"},
    };
    // Falling scores, 100 down to 92 for the nine names, make the board's order the same as the
    // list's, so rows can be compared by index below.
    int score = 100;
    for (const auto& [plain, escaped] : names) EXPECT_EQ(save(escaped, std::to_string(score--))["name"], plain);
    json board = claims(kTowerBoard, 100);
    ASSERT_EQ(board.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(board[i]["name"], names[i].first);
    // The table is still there and still answers after the SQL-looking name.
    EXPECT_EQ(save("after", "1")["rank"], static_cast<int>(names.size()) + 1);
}

// Each thread raises its own name through 25 rising scores, the last being 25 * 2 + t. The final
// bests are therefore 50 to 53, and board[3 - t] finds p3 first with 53.
TEST_P(ScoreServerTest, ManyClientsAtOnceKeepOneBestEach) {
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([this, t] {
            // One connection per thread, so the requests really overlap instead of sharing the
            // fixture's client.
            httplib::Client c("127.0.0.1", port);
            for (int i = 1; i <= 25; ++i) c.Get((kSave + "p" + std::to_string(t) + "/" + std::to_string(i * 2 + t)).c_str());
        });
    for (std::thread& c : clients) c.join();
    json board = claims();
    ASSERT_EQ(board.size(), 4u);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(board[3 - t]["score"], 50 + t);
}

TEST_P(ScoreServerTest, EveryReplyRanksAsTheBoardOrdersThroughRaisesAndTies) {
    // A model of the board: best and order of arrival per name; ties go to the earlier arrival.
    struct Best {
        int score = 0;
        int reached = 0;
    };
    std::map<std::string, Best> model;
    int arrivals = 0;
    uint32_t seed = 12345;
    // A fixed seed repeats the same sequence on each store and run. Unsigned overflow wraps by
    // definition, and the shift drops the low bits, which repeat soonest in this kind of
    // generator.
    auto next = [&seed](uint32_t n) { return ((seed = seed * 1664525u + 1013904223u) >> 8) % n; };
    for (int i = 0; i < 300; ++i) {
        std::string name = "p" + std::to_string(next(40));
        // Only 30 possible scores for up to 40 names, so ties come up often.
        int score = 1 + static_cast<int>(next(30));
        Best& best = model[name];
        bool improves = score > best.score;
        // A new name starts at 0 and so improves with its first score. A raise also takes a new
        // arrival number: a player climbing to 20 ranks below one who already stood there, while
        // repeating one's own best changes nothing.
        if (improves) best = {score, ++arrivals};
        int64_t rank = 1;
        // The rank is one plus the number of entries ahead. The player's own entry is in the loop
        // but never counts, being neither higher nor earlier than itself.
        for (const auto& [other, b] : model)
            if (b.score > best.score || (b.score == best.score && b.reached < best.reached)) ++rank;
        json reply = save(name, std::to_string(score));
        ASSERT_EQ(reply["rank"], rank) << "save " << i << ": " << name << " " << score;
        ASSERT_EQ(reply["improved"], improves);
        ASSERT_EQ(reply["score"], best.score);
    }
    json board = claims(kTowerBoard, 100);
    ASSERT_EQ(board.size(), model.size());
    // Checking neighbours is enough: the order is strict and transitive, so correct adjacent pairs
    // mean the whole board is sorted.
    for (size_t i = 1; i < board.size(); ++i) {
        const Best& above = model[board[i - 1]["name"]];
        const Best& below = model[board[i]["name"]];
        EXPECT_TRUE(above.score > below.score || (above.score == below.score && above.reached < below.reached)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

using PostgresServerTest = ScoreServerTest;

// Cuts the connections before a save, a direct store read and a listing in turn; each must succeed
// at the first try. The second save raises 10 to 20, so the claims read proves it was kept.
TEST_P(PostgresServerTest, ADroppedDatabaseConnectionCostsNoRequest) {
    save("Ada", "10");
    postgres()->dropConnections();
    EXPECT_EQ(save("Ada", "20")["score"], 20);
    postgres()->dropConnections();
    EXPECT_EQ(claims()[0]["score"], 20);
    postgres()->dropConnections();
    EXPECT_EQ(list(), json::array());
}

// Only the PostgreSQL store, because postgres() returns null on SQLite.
INSTANTIATE_TEST_SUITE_P(Stores, PostgresServerTest, ::testing::Values("postgres"), [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vss::test
