// A score server in this process on a free loopback port, over either store.
#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/ReplayApi.h"
#include "server/Runs.h"
#include "server/ScoreRules.h"
#include "server/ScoreServer.h"
#include "server/ScoreStore.h"
#include "server/ServerRoutes.h"
#include "tests/support/TempDir.h"

namespace vss::test {

// A PostgreSQL database for tests, from VS_TEST_POSTGRES (set by .ci/run); each store gets a
// schema of its own and drops it afterwards.
class PostgresScratch {
public:
    static const char* base() { return std::getenv("VS_TEST_POSTGRES"); }
    // Whether there is a database to test on; when not, the test is skipped (failed under CI).
    static bool available() {
        if (base()) return true;
        if (std::getenv("CI"))
            missing();
        else
            skip();
        return false;
    }
    PostgresScratch() {
        static std::atomic<int> counter{0};
        schema_ = "vs_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        run("CREATE SCHEMA " + schema_);
    }
    ~PostgresScratch() { run("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE"); }
    std::string address() const {
        std::string b = base();
        return b + (b.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_ +
               "&application_name=" + schema_;
    }
    // Ends the server's connections to the database, as a database restart would.
    void dropConnections() {
        run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + schema_ + "'", PGRES_TUPLES_OK);
    }

private:
    static void missing() { FAIL() << "CI must set VS_TEST_POSTGRES (see .ci/run)"; }
    static void skip() { GTEST_SKIP() << "no PostgreSQL: set VS_TEST_POSTGRES=postgresql://... to test that store"; }
    void run(const std::string& sql, ExecStatusType want = PGRES_COMMAND_OK) {
        PGconn* c = PQconnectdb(base());
        PGresult* r = PQexec(c, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), want) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    }
    std::string schema_;
};

// Param: "sqlite" or "postgres".
class ServerFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres") {
            if (!PostgresScratch::available()) return;
            pg_ = std::make_unique<PostgresScratch>();
            database_ = pg_->address();
        } else {
            dir_ = std::make_unique<vs::test::TempDir>("server");
            database_ = (*dir_ / "scores.sqlite").string();
        }
        prepare(database_);
        store = openStore(database_);
        addServerRoutes(server.router(), *store, settings(), [this] { return now(); });
        std::string error;
        port = server.bind("127.0.0.1", 0, error);
        ASSERT_GT(port, 0) << error;
        serving_ = std::thread([this] { server.run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_url_encode(false);  // targets go out exactly as the tests write them
    }
    void TearDown() override {
        if (serving_.joinable()) {
            server.stop();
            serving_.join();
        }
        client.reset();
        store.reset();
        pg_.reset();
        dir_.reset();
    }

    // The server's clock (seconds since 1970, UTC) for the daily boards.
    virtual int64_t now() const {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    }

    // The server's settings for this test.
    virtual ServerSettings settings() const { return {}; }

    // Runs before the store opens `db` (a SQLite file or a PostgreSQL address): a database left
    // by an older server goes here.
    virtual void prepare(const std::string& db) { (void)db; }

    // GET of a raw target; status and body.
    std::pair<int, std::string> get(const std::string& target) {
        auto res = client->Get(target.c_str());
        if (!res) return {0, ""};
        return {res->status, res->body};
    }

    // POST of a body to a raw target; status and body.
    std::pair<int, std::string> post(const std::string& target, const std::string& body) {
        auto res = client->Post(target.c_str(), body, "text/plain");
        if (!res) return {0, ""};
        return {res->status, res->body};
    }

    // A board's bare claims (GET …/scores/{name}/{score}) as the listing would show them: they are
    // kept and ranked, but only here, never on the board the listing shows.
    nlohmann::json claims(const std::string& board = kTowerBoard, int limit = 10) {
        nlohmann::json out = nlohmann::json::array();
        for (const ScoreEntry& e : store->top(claimsBoard(board), limit))
            out.push_back({{"id", e.id}, {"name", e.name}, {"score", e.score}});
        return out;
    }

    PostgresScratch* postgres() { return pg_.get(); }
    // The SQLite file or PostgreSQL address the store opened.
    const std::string& database() const { return database_; }

    std::unique_ptr<ScoreStore> store;
    ScoreServer server;
    int port = 0;
    std::unique_ptr<httplib::Client> client;

private:
    std::unique_ptr<PostgresScratch> pg_;
    std::unique_ptr<vs::test::TempDir> dir_;  // the SQLite store's folder
    std::string database_;
    std::thread serving_;
};

}  // namespace vss::test
