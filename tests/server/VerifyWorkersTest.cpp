// The verify workers as a deployment runs them, on each store: real worker processes under their
// supervisor, fed hostile runs. A replay bomb, a verifier that crashes and one that hangs each cost
// only their own run, and nothing of them is kept; the workers go on verifying honest runs.
#include <signal.h>

#include <chrono>
#include <fstream>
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
#include "tests/support/Sanitized.h"
#include "tests/support/TempDir.h"

namespace vss::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const std::string kAda = "ada-install-secret-0001";
const std::string kBomber = "bomber-install-secret-02";

class VerifyWorkersTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres") {
            if (!PostgresScratch::available()) return;
            pg_ = std::make_unique<PostgresScratch>();
            db_ = pg_->address();
        } else {
            db_ = (dir_ / "scores.sqlite").string();
        }
        ASSERT_FALSE(recordedRun().is_null());
        // A small CPU budget: a bomb is over quickly, and a hang is found within 3 x 1.5 + 5 s.
        std::ofstream(dir_ / "vaultspire-server.json") << R"({"verifyMaxCpuSeconds": 1.5})";
        // On SQLite the server runs its own worker; on PostgreSQL workers are a program of their own.
        server_ = std::make_unique<ServerProgram>(dir_.string(), std::vector<std::string>{"--port", "0", "--db", db_});
        std::smatch m;
        std::string line = server_->firstLine();
        static const std::regex pattern(R"(^listening on http://127\.0\.0\.1:(\d+)$)");
        ASSERT_TRUE(std::regex_match(line, m, pattern)) << line;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(m[1]));
        if (pg_)
            workers_ = std::make_unique<ServerProgram>(dir_.string(),
                                                       std::vector<std::string>{"--db", db_, "--verify", "--workers", "1"});
        store_ = openStore(db_);
    }
    void TearDown() override {
        store_.reset();
        workers_.reset();
        server_.reset();
        pg_.reset();
    }

    std::string submit(const json& replay, const std::string& secret) {
        auto r = client_->Post("/vaultspire-php/public/runs", json{{"secret", secret}, {"replay", replay}}.dump(), "text/plain");
        EXPECT_TRUE(r && r->status == 202) << (r ? r->body : "no reply");
        return r ? json::parse(r->body, nullptr, false).value("id", "") : "";
    }
    // The run's status once it is no longer waiting (or the last one seen).
    json waitDone(const std::string& id) {
        json state;
        for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
            auto r = client_->Get(("/vaultspire-php/public/runs/" + id).c_str());
            if (r) state = json::parse(r->body, nullptr, false);
            if (state.is_object() && state.value("status", "") != "queued") break;
            std::this_thread::sleep_for(50ms);
        }
        return state;
    }
    // The worker process playing the run, once one is; -1 if none took it.
    pid_t waitVerifying(const std::string& id) {
        for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
            std::vector<SqlRow> rows = store_->sql("SELECT worker FROM runs WHERE id = ?1 AND status = 'verifying'", {id});
            if (!rows.empty()) return workerPid(rows[0][0].value_or(""));
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }
    int64_t count(const std::string& sql) { return std::stoll(store_->sql(sql, {})[0][0].value_or("0")); }

    vs::test::TempDir dir_{"verify_workers"};
    std::unique_ptr<PostgresScratch> pg_;
    std::string db_;
    std::unique_ptr<ServerProgram> server_, workers_;
    std::unique_ptr<httplib::Client> client_;
    std::unique_ptr<ScoreStore> store_;
};

TEST_P(VerifyWorkersTest, ABombACrashAndAHangEachCostOnlyTheirRunAndTheWorkersGoOn) {
    json bombed = waitDone(submit(replayBomb(), kBomber));
    EXPECT_EQ(bombed["status"], "rejected") << bombed;
    // Its own CPU budget ends it, however long a busy machine makes it wait for a core. Under the
    // sanitizers every allocation carries redzones and shadow: its memory budget may end it first.
    const std::string reason = bombed.value("reason", "");
    const bool budgetEnded = reason.find("CPU time") != std::string::npos ||
                             (vs::test::kSanitized && reason.find(" MB to play again") != std::string::npos);
    EXPECT_TRUE(budgetEnded) << "it spent its budget, no more: " << bombed;

    struct Fault {
        const char* what;
        int signal;
        const char* reason;
    };
    for (const Fault& f : {Fault{"a crash", SIGSEGV, "crashed"}, Fault{"a hang", SIGSTOP, "took too long"}}) {
        std::string id = submit(replayBomb(), kBomber);
        pid_t worker = waitVerifying(id);
        ASSERT_GT(worker, 0) << f.what;
        ASSERT_EQ(kill(worker, f.signal), 0) << f.what;
        json done = waitDone(id);
        EXPECT_EQ(done["status"], "rejected") << f.what << ": " << done;
        EXPECT_NE(done.value("reason", "").find(f.reason), std::string::npos) << f.what << ": " << done;
    }

    json honest = waitDone(submit(recordedRun(), kAda));
    ASSERT_EQ(honest["status"], "verified") << "the workers started again and go on: " << honest;
    EXPECT_EQ(honest["height"], recordedRun()["result"]["maxHeight"]);
    auto board = client_->Get("/vaultspire-php/public/scores");
    ASSERT_TRUE(board);
    json rows = json::parse(board->body);
    ASSERT_EQ(rows.size(), 1u) << rows;
    EXPECT_EQ(rows[0]["name"], "Ada");
    EXPECT_EQ(count("SELECT COUNT(*) FROM player_names WHERE name = 'Bomber'"), 0) << "no rejected run takes a name";
    EXPECT_EQ(count("SELECT COUNT(*) FROM runs WHERE replay <> ''"), 0) << "a decided run's replay is not kept";
}

INSTANTIATE_TEST_SUITE_P(Stores, VerifyWorkersTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vss::test
