// A lost run of the built game reports its best to the score server, and the game plays on
// without one. What it reports is a claim, kept beside the board: the board itself shows runs the
// server played again (VerifiedBoardPlayTest).
#include <gtest/gtest.h>

#include <fstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "game/scores/Backend.h"
#include "tests/game/scores/TestServers.h"
#include "tests/play/PlayRun.h"

namespace {

using nlohmann::json;
using ScoreBoardPlayTest = vs::play::PlayRun;

// Through the tutorial, one shot from the floor, and the run is lost where he lands.
constexpr const char* kLoseARun =
    "0 call World.World.GameStart\n"
    "1 click NextButton\n"
    "2 click PlayButton\n"
    "3 press right\n"
    "3 set Player.Bullet.bullets=1\n"
    "6 release right\n";

TEST_F(ScoreBoardPlayTest, ALostRunIsReportedAndWithoutAServerTheGameGoesOn) {
    const char* const kLoseScreen = "LoseScreen.active";
    const char* const kHeight = "World.Scoring.maxHeight";
    int height = 0;
    {
        vs::test::RealScoreServer server(dir_ / "scores.sqlite");
        std::filesystem::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "settings.json") << json{{"scoreServer", server.base()}, {"name", "Ada Lovelace"}};
        std::vector<json> trace = play(kLoseARun, 300, {kLoseScreen, kHeight});
        ASSERT_TRUE(trace.back()[kLoseScreen].get<bool>());
        height = trace.back()[kHeight].get<int>();
        ASSERT_GT(height, 0);
        EXPECT_NE(vs::play::readFile(dir_ / "err.txt").find("Logged in successfully!"), std::string::npos);

        std::vector<vss::ScoreEntry> claims = server.store().top(vss::claimsBoard(vss::kTowerBoard), 10);
        ASSERT_EQ(claims.size(), 1u);
        EXPECT_EQ(claims[0].name, "Ada Lovelace");
        EXPECT_EQ(claims[0].score, height);
        httplib::Client client("127.0.0.1", server.port());
        auto reply = client.Get("/vaultspire-php/public/scores?limit=10");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "[]") << "a claim is on no board the game shows";
    }
    // The server is gone now: the sign-in fails in two lines and the run is lost all the same.
    std::vector<json> trace = play(kLoseARun, 300, {kLoseScreen, kHeight});
    EXPECT_TRUE(trace.back()[kLoseScreen].get<bool>());
    std::string err = vs::play::readFile(dir_ / "err.txt");
    EXPECT_NE(err.find("Failed to login" + std::string(91, '!') + "\nFalse\n"), std::string::npos) << err;
    EXPECT_EQ(saved().value("meters", -1), height);
}

// A jetpack climb goes to the jetpack's board: the tower's board, and the tower's best, keep
// only tower climbs.
TEST_F(ScoreBoardPlayTest, AJetpackRunLandsOnTheJetpackBoardNotTheTowers) {
    const char* const kLoseScreen = "LoseScreen.active";
    const char* const kHeight = "World.Scoring.maxHeight";
    vs::test::RealScoreServer server(dir_ / "scores.sqlite");
    server.store().save(vss::kTowerBoard, "Ada", 8);
    std::filesystem::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.json") << json{{"scoreServer", server.base()}, {"name", "Ada"}, {"meters", 8}};
    std::vector<json> trace = play(
        "0 click StartButton\n"
        "1 click NextButton\n"
        "2 click PlayButton\n"
        "5 press up\n"
        "150 release up\n"
        "200 call Knight.Bullet.Lose\n",
        300, {kLoseScreen, kHeight}, "--scene jetpack");
    ASSERT_TRUE(trace.back()[kLoseScreen].get<bool>());
    int height = trace.back()[kHeight].get<int>();
    ASSERT_GT(height, 8) << "a climb above the tower's best, so mixing the boards would show";

    auto board = [&](const std::string& query) {
        httplib::Client client("127.0.0.1", server.port());
        auto reply = client.Get("/vaultspire-php/public/scores?limit=10" + query);
        std::string error;
        vs::ScoreList list = reply ? vs::Backend::parseScores(reply->body, error) : std::nullopt;
        EXPECT_TRUE(list) << error;
        std::vector<std::pair<std::string, int>> rows;
        for (const vs::Score& s : list.value_or(std::vector<vs::Score>{})) rows.emplace_back(s.name, s.score);
        return rows;
    };
    auto claims = [&](const std::string& b) {
        std::vector<std::pair<std::string, int>> rows;
        for (const vss::ScoreEntry& e : server.store().top(vss::claimsBoard(b), 10)) rows.emplace_back(e.name, e.score);
        return rows;
    };
    using Rows = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(claims("jetpack"), (Rows{{"Ada", height}}));
    EXPECT_EQ(claims(vss::kTowerBoard), Rows{}) << "the tower's claims hear nothing of a jetpack climb";
    EXPECT_EQ(board(""), (Rows{{"Ada", 8}}));
    EXPECT_EQ(saved().value("jetpackMeters", -1), height);
    EXPECT_EQ(saved().value("meters", -1), 8);
}

}  // namespace
