// What the score server costs the game and what it bears itself: a frame of a run with 20 score
// requests in flight against the same frame with none (the network's share must stay well under
// 1 ms of a 16.7 ms frame), and a save through the built server on SQLite against a read of the
// board from it, with the saves per second; a save on a board of a million entries against one of
// a thousand, on SQLite and (when one is named) on PostgreSQL.
#include <curl/curl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/Bench.h"
#include "bench/ServerProcess.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/run/World.h"
#include "game/scores/Backend.h"
#include "tests/game/scores/HostileServer.h"

namespace vs::bench {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kInFlight = 20;

// The gameplay scene with a run under way, its sign-in already answered.
struct Game {
    std::unique_ptr<Engine> engine;
    explicit Game(const std::string& server) {
        registerEngineTypes();
        registerGameTypes();
        engine = std::make_unique<GameEngine>(EngineConfig{assetsDir(), {}, 5, true});
        engine->settings().setString("scoreServer", server);
        engine->settings().setInt("tutorialShown", 1);
        engine->settings().setInt("scoreTimeoutMs", 600'000);  // the silent server keeps them all waiting
        engine->loadSceneNow("gameplay");
        engine->startPending();
        engine->findComponent<World>()->GameStart();
        for (int i = 0; i < 120; ++i) engine->frame(kFrame);
    }
};

Ratio frameRatio(bool quick) {
    auto silent = std::make_unique<test::HostileServer>(test::Misbehaviour::NeverAnswers);
    Game idle(""), busy(silent->base());
    for (int i = 0; i < kInFlight; ++i) Backend::Get(*busy.engine, silent->base() + "/vaultspire-php/public/scores?limit=10");
    for (int i = 0; i < 30; ++i) busy.engine->frame(kFrame);  // connected and waiting
    size_t waiting = busy.engine->module<HttpClient>().inFlight();
    Pair t =
        timeInTurns([&] { busy.engine->frame(kFrame); }, [&] { idle.engine->frame(kFrame); }, quick ? 300 : 1000, quick ? 3 : 7);
    Ratio r{"run frame, 20 score requests in flight / none", t.a, t.b, 1.5, {}};
    char note[160];
    std::snprintf(note, sizeof note, "%zu in flight: %.1f us of network a frame (must stay under 1000 us)", waiting, t.a - t.b);
    r.note = note;
    silent.reset();  // its connections close, so the engine's end need not wait out the requests
    return r;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

Ratio serverRatio(bool quick) {
    fs::path db = fs::temp_directory_path() / ("vs_bench_scores_" + std::to_string(::getpid()) + ".sqlite");
    auto clean = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
    };
    clean();
    Pair t;
    {
        ServerProcess server({"--db", db.string()});
        CURL* curl = curl_easy_init();  // one connection kept open, as a busy client would
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        int i = 0;
        auto get = [&](const std::string& url) {
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            long status = 0;
            if (curl_easy_perform(curl) != CURLE_OK || (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), status != 200))
                throw std::runtime_error("score server: a request failed: " + url);
        };
        const std::string board = server.base() + "/vaultspire-php/public/scores?limit=10";
        t = timeInTurns(
            [&] {
                ++i;
                get(server.base() + "/vaultspire-php/public/scores/player" + std::to_string(i % 5000) + "/" + std::to_string(i));
            },
            [&] { get(board); }, quick ? 100 : 500, quick ? 3 : 5);
        curl_easy_cleanup(curl);
    }
    clean();
    Ratio r{"score server save / board read, on SQLite", t.a, t.b, 3.0, {}};
    r.note = std::to_string(static_cast<int>(1e6 / t.a)) + " saves/s";
    return r;
}

// A board of `rows` entries in a SQLite file, written the way the server would have: the server
// makes the tables, the rows go in directly (a million saves over HTTP would take minutes), and
// the server's next start counts them into its rank tree. They are the tower's claims, the board
// the saves below go to.
void fillBoard(const fs::path& db, int rows) {
    { ServerProcess made({"--db", db.string()}); }
    sqlite3* c = nullptr;
    if (sqlite3_open(db.string().c_str(), &c) != SQLITE_OK) throw std::runtime_error("bench: cannot open " + db.string());
    sqlite3_exec(c, "BEGIN; DELETE FROM store_meta WHERE key = 'rank_tree'; DELETE FROM rank_tree;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(c, "INSERT INTO scores(board, name, score, reached) VALUES('claim:tower', ?1, ?2, ?3)", -1, &insert,
                       nullptr);
    uint32_t seed = 7;
    for (int i = 1; i <= rows; ++i) {
        std::string name = "filled" + std::to_string(i);
        seed = seed * 1664525u + 1013904223u;
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, 1 + static_cast<int>((seed >> 8) % 100'000));  // heights to 100 km
        sqlite3_bind_int(insert, 3, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    int rc = sqlite3_exec(c, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(c);
    if (rc != SQLITE_OK) throw std::runtime_error("bench: filling the board failed");
}

// Saves in turns on a large board's server and a small one's, through one connection; the time of
// a save on each.
Pair timeSaves(const ServerProcess& largeServer, const ServerProcess& smallServer, bool quick) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    auto save = [&](const ServerProcess& server, int i) {
        std::string url = server.base() + "/vaultspire-php/public/scores/saver" + std::to_string(i % 3000) + "/" +
                          std::to_string(1 + (i * 7919) % 100'000);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK || (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), status != 200)) {
            curl_easy_cleanup(curl);
            throw std::runtime_error("score server: a save failed: " + url);
        }
    };
    int a = 0, b = 0;
    Pair t = timeInTurns([&] { save(largeServer, ++a); }, [&] { save(smallServer, ++b); }, quick ? 100 : 400, quick ? 3 : 5);
    curl_easy_cleanup(curl);
    return t;
}

// A save's cost on a board of a million entries against one of a thousand: ranks come from the
// rank tree, so the size of the board must barely show.
Ratio boardSizeRatio(bool quick) {
    fs::path small = fs::temp_directory_path() / ("vs_bench_board_1k_" + std::to_string(::getpid()) + ".sqlite");
    fs::path large = fs::temp_directory_path() / ("vs_bench_board_1m_" + std::to_string(::getpid()) + ".sqlite");
    auto clean = [&] {
        for (const fs::path& db : {small, large})
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
    };
    clean();
    fillBoard(small, 1000);
    fillBoard(large, quick ? 200'000 : 1'000'000);
    Pair t;
    {
        ServerProcess smallServer({"--db", small.string()}), largeServer({"--db", large.string()});
        t = timeSaves(largeServer, smallServer, quick);
    }
    clean();
    Ratio r{quick ? "save on a board of 200,000 / of 1,000 (SQLite)" : "save on a board of 1,000,000 / of 1,000 (SQLite)",
            t.a,
            t.b,
            1.5,
            {}};
    r.note = std::to_string(static_cast<int>(1e6 / t.a)) + " saves/s on the large board";
    return r;
}

// A PostgreSQL database for the bench: VAULTSPIRE_BENCH_POSTGRES, else the tests' VS_TEST_POSTGRES
// (.ci/with-postgres sets it); none, no PostgreSQL row.
const char* benchPostgres() {
    for (const char* name : {"VAULTSPIRE_BENCH_POSTGRES", "VS_TEST_POSTGRES"})
        if (const char* address = std::getenv(name); address && *address) return address;
    return nullptr;
}

// A schema of the bench's own in that database, dropped with it; address() is the server's --db.
class PostgresSchema {
public:
    PostgresSchema(const std::string& base, const std::string& name) : base_(base), name_(name) {
        run("DROP SCHEMA IF EXISTS " + name_ + " CASCADE; CREATE SCHEMA " + name_);
    }
    ~PostgresSchema() {
        try {
            run("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
        } catch (const std::exception&) {}
    }
    std::string address() const {
        return base_ + (base_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + name_;
    }
    // Runs statements in the schema; throws on a failure.
    void run(const std::string& sql) const {
        PGconn* c = PQconnectdb(base_.c_str());
        PGresult* r = PQexec(c, ("SET client_min_messages TO warning; SET search_path TO " + name_ + ", public; " + sql).c_str());
        ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        std::string error = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error("bench: PostgreSQL: " + error);
    }

private:
    std::string base_, name_;
};

// The same board of `rows` in PostgreSQL, filled by one statement: the server makes the tables,
// generate_series writes the rows, and the server's next start counts them into its rank tree
// (the one-time count a database from before the tree gets: no tree, and no mark that this
// server's set-up ran). Returns that start's seconds.
double fillPostgresBoard(const PostgresSchema& schema, int rows) {
    { ServerProcess made({"--db", schema.address()}); }
    schema.run(
        "INSERT INTO scores(board, name, score, reached) SELECT 'claim:tower', 'filled' || g,"
        " 1 + (g::bigint * 7919) % 100000, g FROM generate_series(1, " +
        std::to_string(rows) +
        ") g;"
        "SELECT setval('scores_reached', " +
        std::to_string(rows + 1) +
        ");"
        "DELETE FROM rank_tree; DELETE FROM store_meta WHERE key IN ('rank_tree', 'schema');"
        "ANALYZE scores;");
    auto start = std::chrono::steady_clock::now();
    { ServerProcess counted({"--db", schema.address()}); }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    schema.run("ANALYZE rank_tree");  // as the database's own autovacuum soon would
    return seconds;
}

std::vector<Ratio> postgresBoardSizeRatios(bool quick) {
    const char* base = benchPostgres();
    if (!base) {
        std::printf(
            "save on a board of 1,000,000 / of 1,000 (PostgreSQL): not measured: no PostgreSQL "
            "(set VAULTSPIRE_BENCH_POSTGRES, or run under .ci/with-postgres)\n");
        return {};
    }
    const std::string tag = std::to_string(::getpid());
    PostgresSchema small(base, "vs_bench_1k_" + tag), large(base, "vs_bench_1m_" + tag);
    const int rows = quick ? 200'000 : 1'000'000;
    fillPostgresBoard(small, 1000);
    double counting = fillPostgresBoard(large, rows);
    Pair t;
    {
        ServerProcess smallServer({"--db", small.address()}), largeServer({"--db", large.address()});
        t = timeSaves(largeServer, smallServer, quick);
    }
    Ratio r{quick ? "save on a board of 200,000 / of 1,000 (PostgreSQL)" : "save on a board of 1,000,000 / of 1,000 (PostgreSQL)",
            t.a,
            t.b,
            1.5,
            {}};
    char note[160];
    std::snprintf(note, sizeof note, "%d saves/s on the large board; its rank tree counted in %.1f s at the first start",
                  static_cast<int>(1e6 / t.a), counting);
    r.note = note;
    return {r};
}

}  // namespace

std::vector<Ratio> scoreNetworkRatios(bool quick) {
    std::vector<Ratio> all{frameRatio(quick), serverRatio(quick), boardSizeRatio(quick)};
    for (Ratio& r : postgresBoardSizeRatios(quick)) all.push_back(std::move(r));
    return all;
}

}  // namespace vs::bench
