// Several vaultspire-server processes in front of one PostgreSQL database, as a deployment runs:
// servers answering, and verify workers on the side sharing the queue of runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "RecordedRun.h"
#include "ServerFixture.h"
#include "ServerProgram.h"
#include "server/Runs.h"
#include "server/ScoreRules.h"
#include "tests/support/TempDir.h"

namespace vss::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ServersSharingPostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PostgresScratch::available()) return;
        pg_ = std::make_unique<PostgresScratch>();
    }
    void TearDown() override {
        servers_.clear();
        pg_.reset();
    }
    // Starts one more server on the shared database; its port.
    int startServer() {
        servers_.push_back(
            std::make_unique<ServerProgram>(dir_.string(), std::vector<std::string>{"--port", "0", "--db", pg_->address()}));
        std::smatch m;
        std::string line = servers_.back()->firstLine();
        static const std::regex pattern(R"(^listening on http://127\.0\.0\.1:(\d+)$)");
        return std::regex_match(line, m, pattern) ? std::stoi(m[1]) : 0;
    }

    std::unique_ptr<PostgresScratch> pg_;
    vs::test::TempDir dir_{"shared_pg"};
    std::vector<std::unique_ptr<ServerProgram>> servers_;
};

// A server or a worker started beside working ones waits for none of their saves or runs: a store
// already set up is opened without its set-up's locks.
TEST_F(ServersSharingPostgresTest, AServerStartingBesideBusyOnesWaitsForNoneOfTheirWrites) {
    {
        std::unique_ptr<ScoreStore> first = openStore(pg_->address());
        prepareRunTables(*first);
    }
    // What a save and a worker's run hold until they commit, held open.
    PGconn* busy = PQconnectdb(pg_->address().c_str());
    PGresult* held = PQexec(busy, "BEGIN; LOCK TABLE scores, rank_tree, runs, player_names IN ROW EXCLUSIVE MODE");
    ASSERT_EQ(PQresultStatus(held), PGRES_COMMAND_OK) << PQerrorMessage(busy);
    PQclear(held);
    auto opening = std::async(std::launch::async, [&] {
        std::unique_ptr<ScoreStore> next = openStore(pg_->address());
        prepareRunTables(*next);
    });
    const bool opened = opening.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    PQclear(PQexec(busy, "COMMIT"));
    PQfinish(busy);
    opening.get();
    EXPECT_TRUE(opened) << "the second store waited for the first one's open transaction";
}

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
                    auto r =
                        c.Get(("/vaultspire-php/public/scores/n" + std::to_string(name) + "/" + std::to_string(score)).c_str());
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
    std::vector<ScoreEntry> rows = openStore(pg_->address())->top(claimsBoard(kTowerBoard), 10);
    ASSERT_EQ(rows.size(), 3u);
    for (const ScoreEntry& row : rows) EXPECT_EQ(row.score, 241) << row.name;
}

TEST_F(ServersSharingPostgresTest, TwoServersAndThreeWorkersVerifyEachOf200RunsOnceThoughWorkersDieMidRun) {
    ASSERT_FALSE(recordedRun().is_null());
    // One address sends every run here; a short lease, so a run whose worker's supervisor died waits little.
    std::ofstream(dir_ / "vaultspire-server.json")
        << R"({"runsPerAddressPerHour": 100000, "nameClaimsPerAddressPerDay": 100000, "jobLeaseSeconds": 2})";
    std::vector<int> ports{startServer(), startServer()};
    for (int port : ports) ASSERT_GT(port, 0);

    // 200 runs of 40 players, half through each server.
    std::vector<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        json run{{"secret", "player-install-secret-" + std::to_string(100 + i % 40)},
                 {"replay", recordedRunOf("Player " + std::to_string(i % 40))}};
        auto r = httplib::Client("127.0.0.1", ports[i % 2]).Post("/vaultspire-php/public/runs", run.dump(), "text/plain");
        ASSERT_TRUE(r && r->status == 202) << i << ": " << (r ? r->body : "no reply");
        ids.push_back(json::parse(r->body)["id"]);
    }
    // The workers start once every run waits, so the queue outlasts the search for a worker in
    // the middle of a run however fast runs verify.
    ServerProgram pair(dir_.string(), {"--db", pg_->address(), "--verify", "--workers", "2"});
    ServerProgram single(dir_.string(), {"--db", pg_->address(), "--verify", "--workers", "1"});
    std::unique_ptr<ScoreStore> store = openStore(pg_->address());
    // Stops a worker of `supervisor` in the middle of a run; that run.
    auto stopOneMidRun = [&](pid_t supervisor) -> std::string {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < until;) {
            for (const SqlRow& row : store->sql("SELECT worker FROM runs WHERE status = 'verifying'", {})) {
                pid_t worker = workerPid(row[0].value_or(""));
                if (worker <= 0 || parentOf(worker) != supervisor || kill(worker, SIGSTOP) != 0) continue;
                std::vector<SqlRow> held =
                    store->sql("SELECT id FROM runs WHERE worker = ?1 AND status = 'verifying'", {row[0].value_or("")});
                if (!held.empty()) return held[0][0].value_or("");
                kill(worker, SIGCONT);  // stopped between two runs: try again
            }
        }
        return "";
    };
    // A worker killed mid-run: its supervisor gives the run back at once. A whole --verify process
    // killed: its worker ends with it, and the run is taken again once its lease runs out.
    std::string givenBack = stopOneMidRun(pair.pid());
    ASSERT_FALSE(givenBack.empty()) << ServerProgram::log(dir_.string());
    kill(workerPid(store->sql("SELECT worker FROM runs WHERE id = ?1", {givenBack})[0][0].value_or("")), SIGKILL);
    std::string leaseRanOut = stopOneMidRun(single.pid());
    ASSERT_FALSE(leaseRanOut.empty()) << ServerProgram::log(dir_.string());
    kill(single.pid(), SIGKILL);

    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
         std::chrono::steady_clock::now() < until &&
         store->sql("SELECT id FROM runs WHERE status <> 'verified' LIMIT 1", {}).size() > 0;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int height = recordedRun()["result"]["maxHeight"];
    for (const std::string& id : ids) {
        std::vector<SqlRow> row = store->sql("SELECT status, attempts, height FROM runs WHERE id = ?1", {id});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0][0], "verified") << id;
        EXPECT_EQ(row[0][2], std::to_string(height)) << id;
        // Taken once; twice only by a worker that died on it. Two workers never held one run.
        EXPECT_EQ(row[0][1], id == givenBack || id == leaseRanOut ? "2" : "1") << id;
    }
    auto board = httplib::Client("127.0.0.1", ports[1]).Get("/vaultspire-php/public/scores?limit=100");
    ASSERT_TRUE(board);
    json rows = json::parse(board->body);
    EXPECT_EQ(rows.size(), 40u);
    for (const json& row : rows) EXPECT_EQ(row["score"], height) << row;
}

}  // namespace
}  // namespace vss::test
