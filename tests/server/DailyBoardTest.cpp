// The daily boards on each store: one board a day and mode, the player's place and streak of
// days, yesterday beside today, and the day's seed the same as the game's.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "app/Startup.h"
#include "game/ghost/GhostTrack.h"
#include "protocol/DailySeed.h"
#include "tests/support/Files.h"
#include "verify/Verifier.h"

namespace vss::test {
namespace {

using nlohmann::json;
namespace daily = vs::daily;

// Checks the daily board replies over HTTP, once on SQLite and once on PostgreSQL. The board tests
// fix the server's clock in the middle of a day and write scores straight into the store under
// dated board names, so that yesterday, today and tomorrow are known, and then compare the JSON
// that comes back. The last test goes the whole way instead: it runs the built game, posts the
// replay it recorded, carries out the verification job itself and reads the board and the ghost.
const std::string kDaily = "/vaultspire-php/public/daily/";

class DailyBoardTest : public ServerFixture {
protected:
    // Ten in the morning UTC on the day after a leap day: yesterday has to come out as 29
    // February, and no midnight is near.
    int64_t now() const override { return daily::dayStart(*daily::parseDay("2024-03-01")) + 10 * 3600; }
    // For requests that must succeed. A reply that is not JSON becomes a discarded value rather
    // than an exception, so the body printed with the status check still explains the failure.
    json ok(const std::string& target) {
        auto [status, body] = get(target);
        EXPECT_EQ(status, 200) << target << ": " << body;
        return json::parse(body, nullptr, false);
    }
    // Goes around HTTP, so a test can put a score on any day's board, even tomorrow's.
    void save(const std::string& board, const std::string& name, int score) { store->save(board, name, score); }
    // Folds each row into a text such as "Bob 50", so one comparison covers the order, the names
    // and the scores.
    static std::vector<std::string> names(const json& rows) {
        std::vector<std::string> out;
        for (const json& r : rows) out.push_back(r["name"].get<std::string>() + " " + std::to_string(r["score"].get<int>()));
        return out;
    }
};

TEST_P(DailyBoardTest, TodaysBoardWithThePlayersPlaceAndYesterdayBesideIt) {
    save("daily-2024-03-01", "Ada", 30);
    save("daily-2024-03-01", "Bob", 50);
    save("daily-2024-03-01", "Cy", 50);  // as high as Bob, but later
    save("daily-2024-02-29", "Ada", 70);
    save("tower", "Dee", 900);  // the tower's own board is no day's
    save("shaft-daily-2024-03-01", "Eve", 5);

    json today = ok(kDaily + "today?name=Cy");
    EXPECT_EQ(today["day"], "2024-03-01");
    EXPECT_EQ(today["board"], "daily-2024-03-01");
    EXPECT_EQ(today["over"], false);
    EXPECT_EQ(names(today["top"]), (std::vector<std::string>{"Bob 50", "Cy 50", "Ada 30"}));
    // Equal scores do not share a rank: Cy has 50 like Bob but saved it later, so his rank is 2.
    EXPECT_EQ(today["you"], (json{{"rank", 2}, {"score", 50}}));
    EXPECT_EQ(today["leader"]["name"], "Bob");
    EXPECT_EQ(today["yesterday"]["day"], "2024-02-29");
    EXPECT_EQ(names(today["yesterday"]["top"]), (std::vector<std::string>{"Ada 70"}));
    EXPECT_EQ(today["yesterday"]["you"], nullptr) << "Cy did not climb yesterday";
    // Compares the whole reply, so a field that differed between the two ways of asking would
    // fail.
    EXPECT_EQ(ok(kDaily + "2024-03-01?name=Cy"), today) << "today by its date is the same board";

    json shaft = ok(kDaily + "today?board=shaft&limit=5");
    EXPECT_EQ(shaft["board"], "shaft-daily-2024-03-01");
    EXPECT_EQ(names(shaft["top"]), (std::vector<std::string>{"Eve 5"}));
    EXPECT_EQ(shaft["you"], nullptr);

    json old = ok(kDaily + "2024-02-29?name=Ada");
    EXPECT_EQ(old["over"], true) << "a day before today is over";
    EXPECT_EQ(old["you"]["rank"], 1);

    // The leader's verified run, for its ghost.
    store->sql(
        "INSERT INTO runs(id, secret_hash, replay, status, height, board, submitted_at, name) "
        "VALUES('r0', 'h', '{}', 'verified', 50, 'daily-2024-03-01', 6, 'Cy'),"
        " ('r1', 'h', '{}', 'verified', 50, 'daily-2024-03-01', 7, 'Bob')",
        {});
    // Both inserted runs are verified at height 50 on this board, and Cy's r0 was submitted first.
    // The answer has to be r1 because Bob leads, so the run is matched to the leader's name and
    // not just to the height or the earliest time.
    EXPECT_EQ(ok(kDaily + "today")["leader"]["run"], "r1");

    // The board parameter takes a mode in lower case, not a dated board name. An empty name is
    // refused, although leaving the name out, as in the request above, is fine.
    for (const char* bad : {"2024-02-30", "yesterday", "2024-3-01", "today?board=daily-2024-01-01", "today?board=Tower",
                            "today?limit=0", "today?name="})
        EXPECT_EQ(get(kDaily + bad).first, 400) << bad;
}

TEST_P(DailyBoardTest, TheStreakCountsTheDaysInARowUpToToday) {
    // Four days in a row, 26 to 29 February. The score of the 24th saved below stays out because
    // nothing is saved for the 25th, so the streak is 4 and becomes 5 once 1 March is added.
    for (const char* day : {"2024-02-26", "2024-02-27", "2024-02-28", "2024-02-29"})
        save(daily::boardOf("tower", *daily::parseDay(day)), "Ada", 10);
    save("daily-2024-02-24", "Ada", 10);        // before a gap
    save("shaft-daily-2024-03-01", "Ada", 10);  // another mode's day
    save("daily-2024-03-02", "Ada", 10);        // tomorrow's counts for nothing yet
    save("daily-2024-02-29", "Ada_", 10);       // another name
    EXPECT_EQ(ok(kDaily + "today?name=Ada")["streak"], 4) << "today not played yet: the days up to yesterday";
    save("daily-2024-03-01", "Ada", 12);
    EXPECT_EQ(ok(kDaily + "today?name=Ada")["streak"], 5);
    EXPECT_EQ(ok(kDaily + "today?name=Ada&board=shaft")["streak"], 1);
    EXPECT_EQ(ok(kDaily + "today?name=Nobody")["streak"], 0);
    EXPECT_EQ(ok(kDaily + "today?name=Ada_")["streak"], 1) << "yesterday alone: the streak lives on while today can be played";
}

// The rule is written once: the server's seed and board for a day are the game's.
TEST_P(DailyBoardTest, TheServersDayIsTheGamesDay) {
    // The last of these lies after the fixture's today, and its board is still answered with its
    // seed.
    for (const char* day : {"2000-02-29", "2023-12-31", "2024-01-01", "2024-02-29", "2100-02-28"}) {
        json reply = ok(kDaily + day);
        vs::StartOptions start;
        start.daily = day;
        // A seed of the player's own, set to show that the daily option wins: if this one were
        // used, the comparison below would fail.
        start.seed = 12345;
        // The reply carries the seed as text. Seeds use all 64 bits, and a JSON reader that keeps
        // numbers as doubles loses digits above 2^53.
        EXPECT_EQ(reply["seed"], std::to_string(vs::makeConfig(start, true, {540, 960}).seed)) << day;
        EXPECT_EQ(reply["board"], daily::boardOf("tower", *daily::parseDay(day))) << day;
    }
}

// Today's run, end to end: submitted, verified by the server's own re-simulation, ranked on the
// day's board, and its ghost handed out from that re-simulation.
class DailyRunTest : public ServerFixture {};

TEST_P(DailyRunTest, AVerifiedDailyRunLeadsItsDayAndHandsOutItsGhost) {
    const vs::test::TempDir dir("daily_run");
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json") << R"({"name": "Ada"})";
    // One input a line, with its frame first: three clicks lead through the start and the tutorial
    // into play, and right is held from frame 5.
    std::ofstream(dir / "input.txt") << "0 click StartButton\n1 click NextButton\n2 click PlayButton\n5 press right\n";
    // The cd happens in the child shell, so the relative paths resolve inside the temporary folder
    // while the test's own working directory stays as it was. The error output goes to a file to
    // be shown if the run fails.
    std::string cmd = "cd " + vs::test::quoted(dir.string()) + " && " + vs::test::quoted(VS_BINARY) +
                      " run --data-dir data --daily today --frames 900 --input input.txt >out.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << vs::test::readFile(dir / "err.txt");
    json replay = json::parse(vs::test::readFile(vs::test::replayIn(dir / "data" / "replays")));
    // The day is read from the replay and not worked out again here, so the expected board is the
    // one the game really played.
    const std::string board = daily::boardOf("tower", *daily::parseDay(replay["daily"].get<std::string>()));

    auto [status, body] =
        post("/vaultspire-php/public/runs", json{{"secret", "ada-install-secret-0001"}, {"replay", replay}}.dump());
    // 202 says that the run was accepted, not that it was verified; that takes the steps below.
    ASSERT_EQ(status, 202) << body;
    std::string id = json::parse(body)["id"];
    // The test does the verifying worker's part itself, and in this order: take the job, replay
    // it, store the outcome. The run is expected to read as verified only after finishRunJob.
    std::optional<RunJob> job = takeRunJob(*store, "test", settings());
    ASSERT_TRUE(job);
    // Static, so both stores' tests share one verifier when they run in the same process.
    static vs::Verifier verifier(VS_SOURCE_ASSETS);
    finishRunJob(*store, *job, verifier.verify(job->replay, {216'000, 30.0, 256u << 20}), settings());
    json run = json::parse(get("/vaultspire-php/public/runs/" + id).second);
    ASSERT_EQ(run["status"], "verified") << run;
    EXPECT_EQ(run["board"], board);

    auto [dayStatus, dayBody] = get(kDaily + "today?name=Ada");
    ASSERT_EQ(dayStatus, 200) << dayBody;
    json day = json::parse(dayBody);
    EXPECT_EQ(day["you"]["rank"], 1);
    EXPECT_EQ(day["streak"], 1);
    ASSERT_EQ(day["leader"]["run"], id);
    auto [ghostStatus, ghostBody] = get("/vaultspire-php/public/runs/" + id + "/ghost");
    ASSERT_EQ(ghostStatus, 200);
    std::optional<vs::GhostTrack> ghost = vs::GhostTrack::decode(ghostBody);
    ASSERT_TRUE(ghost.has_value());
    // The height decoded from the ghost must equal the one that the game wrote into its replay.
    EXPECT_EQ(ghost->height, replay["result"]["maxHeight"].get<int>());
    EXPECT_EQ(ghost->name, "Ada");
    EXPECT_EQ(get("/vaultspire-php/public/runs/nope/ghost").first, 404);
    // A game asking with its own assets hash gets the ghost only when the run was played on them.
    const std::string ghostOf = "/vaultspire-php/public/runs/" + id + "/ghost?assets=";
    // Comparing status and body as a pair shows that the matching hash yields the very bytes
    // served without one.
    EXPECT_EQ(get(ghostOf + replay["assets"].get<std::string>()), std::make_pair(200, ghostBody));
    EXPECT_EQ(get(ghostOf + "0123456789abcdef").first, 409);
}

// The lambda uses the store's name as the test's suffix, so a failure says which store it was on.
INSTANTIATE_TEST_SUITE_P(Stores, DailyRunTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Stores, DailyBoardTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vss::test
