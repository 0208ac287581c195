#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace vss {

namespace {

// Schema set-up is serialised across processes that start at the same moment.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7316001);"
    "CREATE SEQUENCE IF NOT EXISTS scores_reached;"
    "CREATE TABLE IF NOT EXISTS scores("
    " id SERIAL PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " score INTEGER NOT NULL,"
    " reached BIGINT NOT NULL DEFAULT nextval('scores_reached'));"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores(score DESC, reached ASC);"
    "COMMIT;";

// One statement does the whole save, so concurrent saves from many processes stay consistent.
constexpr const char* kSave =
    "WITH up AS ("
    " INSERT INTO scores(name, score) VALUES($1, $2::integer)"
    " ON CONFLICT(name) DO UPDATE SET score = EXCLUDED.score, reached = nextval('scores_reached')"
    " WHERE scores.score < EXCLUDED.score"
    " RETURNING id, score, reached),"
    " cur AS ("
    " SELECT id, score, reached, true AS improved FROM up"
    " UNION ALL"
    " SELECT id, score, reached, false FROM scores WHERE name = $1 AND NOT EXISTS (SELECT 1 FROM up))"
    " SELECT cur.id, cur.score, cur.improved,"
    " (SELECT COUNT(*) + 1 FROM scores s WHERE s.score > cur.score OR (s.score = cur.score AND s.reached < cur.reached))"
    " FROM cur";
constexpr const char* kTop = "SELECT id, name, score FROM scores ORDER BY score DESC, reached ASC, id ASC LIMIT $1::integer";

struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

void check(PGconn* c, const Result& r, ExecStatusType want, const char* what) {
    if (!r || PQresultStatus(r.get()) != want)
        throw StoreError(std::string(what) + ": " + (r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c)));
}

int32_t asInt(const PGresult* r, int row, int col) { return static_cast<int32_t>(std::strtol(PQgetvalue(r, row, col), nullptr, 10)); }

}  // namespace

PostgresStore::PostgresStore(const std::string& address) : address_(address) { connect(); }

PostgresStore::~PostgresStore() { PQfinish(conn_); }

void PostgresStore::connect() {
    PQfinish(conn_);
    conn_ = PQconnectdb(address_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // libpq's message names the host and the reason, never the password.
        std::string why = PQerrorMessage(conn_);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    Result schema(PQexec(conn_, kSchema));
    check(conn_, schema, PGRES_COMMAND_OK, "setting up the score table failed");
    Result save(PQprepare(conn_, "save", kSave, 2, nullptr));
    check(conn_, save, PGRES_COMMAND_OK, "preparing the save failed");
    Result top(PQprepare(conn_, "top", kTop, 1, nullptr));
    check(conn_, top, PGRES_COMMAND_OK, "preparing the listing failed");
}

// A database restart drops the connection: the next request reconnects instead of failing forever.
void PostgresStore::ensureConnected() {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) connect();
}

PGresult* PostgresStore::execute(const char* statement, int count, const char* const* values) {
    ensureConnected();
    PGresult* r = PQexecPrepared(conn_, statement, count, values, nullptr, nullptr, 0);
    ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    // A connection that died since the last request (a restarted database) costs this request nothing.
    if ((status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) && PQstatus(conn_) != CONNECTION_OK) {
        PQclear(r);
        connect();
        r = PQexecPrepared(conn_, statement, count, values, nullptr, nullptr, 0);
    }
    return r;
}

SaveResult PostgresStore::save(const std::string& name, int32_t score) {
    std::lock_guard lock(mutex_);
    std::string scoreText = std::to_string(score);
    const char* values[] = {name.c_str(), scoreText.c_str()};
    Result r;
    // A save of the same new name committed by another process a moment ago is not in this
    // statement's snapshot: the second try sees it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        r.reset(execute("save", 2, values));
        check(conn_, r, PGRES_TUPLES_OK, "saving a score failed");
        if (PQntuples(r.get()) == 1) break;
    }
    if (PQntuples(r.get()) != 1) throw StoreError("saving a score failed: no entry came back");
    SaveResult out;
    out.entry = {asInt(r.get(), 0, 0), name, asInt(r.get(), 0, 1)};
    out.improved = std::string_view(PQgetvalue(r.get(), 0, 2)) == "t";
    out.rank = std::strtoll(PQgetvalue(r.get(), 0, 3), nullptr, 10);
    return out;
}

std::vector<ScoreEntry> PostgresStore::top(int limit) {
    std::lock_guard lock(mutex_);
    std::string limitText = std::to_string(limit);
    const char* values[] = {limitText.c_str()};
    Result r(execute("top", 1, values));
    check(conn_, r, PGRES_TUPLES_OK, "reading the board failed");
    std::vector<ScoreEntry> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({asInt(r.get(), i, 0), std::string(PQgetvalue(r.get(), i, 1), PQgetlength(r.get(), i, 1)),
                       asInt(r.get(), i, 2)});
    return out;
}

}  // namespace vss
