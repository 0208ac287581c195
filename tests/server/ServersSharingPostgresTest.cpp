// Several vaultspire-server processes in front of one PostgreSQL database, as a deployment runs.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "ServerFixture.h"
#include "ServerProgram.h"
#include "tests/support/TempDir.h"

namespace vss::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ServersSharingPostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PostgresScratch::base()) {
            if (std::getenv("CI")) FAIL() << "CI must set VS_TEST_POSTGRES (see .ci/run)";
            GTEST_SKIP() << "no PostgreSQL: set VS_TEST_POSTGRES=postgresql://... to test that store";
        }
        pg_ = std::make_unique<PostgresScratch>();
    }
    void TearDown() override {
        servers_.clear();
        pg_.reset();
    }
    // Starts one more server on the shared database; its port.
    int startServer() {
        servers_.push_back(std::make_unique<ServerProgram>(dir_.string(),
                                                           std::vector<std::string>{"--port", "0", "--db", pg_->address()}));
        std::smatch m;
        std::string line = servers_.back()->firstLine();
        static const std::regex pattern(R"(^listening on http://127\.0\.0\.1:(\d+)$)");
        return std::regex_match(line, m, pattern) ? std::stoi(m[1]) : 0;
    }

    std::unique_ptr<PostgresScratch> pg_;
    vs::test::TempDir dir_{"shared_pg"};
    std::vector<std::unique_ptr<ServerProgram>> servers_;
};

TEST_F(ServersSharingPostgresTest, ASaveNeverAnswersABestBelowTheScoreItJustSaved) {
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) ports.push_back(startServer());
    for (int port : ports) ASSERT_GT(port, 0);
    // Two clients a name, on different servers, both raising the same name's best at once.
    std::atomic<int> stale{0}, failed{0};
    std::vector<std::thread> clients;
    for (int name = 0; name < 3; ++name)
        for (int side = 0; side < 2; ++side)
            clients.emplace_back([&, name, side] {
                httplib::Client c("127.0.0.1", ports[(name + side) % ports.size()]);
                for (int k = 1; k <= 120; ++k) {
                    int score = 2 * k + side;
                    auto r = c.Get(("/vaultspire-php/public/scores/n" + std::to_string(name) + "/" + std::to_string(score)).c_str());
                    if (!r || r->status != 200) {
                        ++failed;
                        continue;
                    }
                    if (json::parse(r->body)["score"].get<int>() < score) ++stale;
                }
            });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(stale, 0) << "a reply showed a best below the score it had just kept";
    auto board = httplib::Client("127.0.0.1", ports[0]).Get("/vaultspire-php/public/scores");
    ASSERT_TRUE(board);
    json rows = json::parse(board->body);
    ASSERT_EQ(rows.size(), 3u);
    for (const json& row : rows) EXPECT_EQ(row["score"], 241);
}

}  // namespace
}  // namespace vss::test
