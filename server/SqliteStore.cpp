#include "server/SqliteStore.h"

#include <sqlite3.h>

namespace vss {

namespace {

constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS scores("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL UNIQUE,"
    " score INTEGER NOT NULL,"
    " reached INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores(score DESC, reached ASC);";

// `reached` orders ties: it grows with every best that is set, so the first to a height ranks higher.
constexpr const char* kUpsert =
    "INSERT INTO scores(name, score, reached) VALUES(?1, ?2, (SELECT COALESCE(MAX(reached), 0) + 1 FROM scores))"
    " ON CONFLICT(name) DO UPDATE SET score = excluded.score, reached = excluded.reached"
    " WHERE excluded.score > scores.score";
constexpr const char* kEntry = "SELECT id, score, reached FROM scores WHERE name = ?1";
constexpr const char* kRank = "SELECT COUNT(*) + 1 FROM scores WHERE score > ?1 OR (score = ?1 AND reached < ?2)";
constexpr const char* kTop = "SELECT id, name, score FROM scores ORDER BY score DESC, reached ASC, id ASC LIMIT ?1";

// Leaves a statement ready for its next use, whatever happened to this one.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

}  // namespace

SqliteStore::SqliteStore(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open '" + file + "': " + why);
    }
    sqlite3_busy_timeout(db_, 5000);  // another server process on the same file may hold the lock a moment
    char* error = nullptr;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("'" + file + "' is not a score database: " + why);
    }
    upsert_ = prepare(kUpsert);
    entry_ = prepare(kEntry);
    rank_ = prepare(kRank);
    top_ = prepare(kTop);
}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* s : {upsert_, entry_, rank_, top_}) sqlite3_finalize(s);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteStore::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        for (sqlite3_stmt* done : {upsert_, entry_, rank_, top_}) sqlite3_finalize(done);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot prepare a statement: " + why);
    }
    return s;
}

void SqliteStore::fail(const char* what) { throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_)); }

SaveResult SqliteStore::save(const std::string& name, int32_t score) {
    std::lock_guard lock(mutex_);
    SaveResult result;
    {
        Reset r{upsert_};
        sqlite3_bind_text(upsert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, score);
        if (sqlite3_step(upsert_) != SQLITE_DONE) fail("saving a score failed");
        result.improved = sqlite3_changes(db_) > 0;
    }
    int64_t reached = 0;
    {
        Reset r{entry_};
        sqlite3_bind_text(entry_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(entry_) != SQLITE_ROW) fail("reading a saved score failed");
        result.entry = {sqlite3_column_int(entry_, 0), name, sqlite3_column_int(entry_, 1)};
        reached = sqlite3_column_int64(entry_, 2);
    }
    Reset r{rank_};
    sqlite3_bind_int(rank_, 1, result.entry.score);
    sqlite3_bind_int64(rank_, 2, reached);
    if (sqlite3_step(rank_) != SQLITE_ROW) fail("ranking a saved score failed");
    result.rank = sqlite3_column_int64(rank_, 0);
    return result;
}

std::vector<ScoreEntry> SqliteStore::top(int limit) {
    std::lock_guard lock(mutex_);
    Reset r{top_};
    sqlite3_bind_int(top_, 1, limit);
    std::vector<ScoreEntry> out;
    int rc;
    while ((rc = sqlite3_step(top_)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(top_, 1));
        out.push_back({sqlite3_column_int(top_, 0), text ? std::string(text, sqlite3_column_bytes(top_, 1)) : "",
                       sqlite3_column_int(top_, 2)});
    }
    if (rc != SQLITE_DONE) fail("reading the board failed");
    return out;
}

}  // namespace vss
