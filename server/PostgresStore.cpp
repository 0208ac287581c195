/*
 * Keeps the score boards and the shared replays in PostgreSQL over one libpq connection.
 * Connecting sets up the tables and prepares the statements by name; the public calls then take
 * the mutex, pass their values as text to execute, let check turn an unexpected status into
 * StoreError, and read the rows into plain values. The SQL holds the rules on duplicates and
 * order, so the C++ learns the outcome from whether a row came back and from its flags. execute
 * and ensureConnected need the mutex held once the store is shared, since they may replace the
 * connection.
 */
#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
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
    " board TEXT NOT NULL DEFAULT 'tower',"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " reached BIGINT NOT NULL DEFAULT nextval('scores_reached'));"
    // A table from before boards: its rows become the tower's, its one-best-per-name rule per board.
    "ALTER TABLE scores ADD COLUMN IF NOT EXISTS board TEXT NOT NULL DEFAULT 'tower';"
    "ALTER TABLE scores DROP CONSTRAINT IF EXISTS scores_name_key;"
    "DROP INDEX IF EXISTS scores_rank;"
    "CREATE UNIQUE INDEX IF NOT EXISTS scores_board_name ON scores(board, name);"
    "CREATE INDEX IF NOT EXISTS scores_board_rank ON scores(board, score DESC, reached ASC);"
    "CREATE TABLE IF NOT EXISTS shared_replays("
    " id TEXT PRIMARY KEY,"
    " owner_hash TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " body TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS shared_replays_owner ON shared_replays(owner_hash);"
    "CREATE TABLE IF NOT EXISTS replay_opens("
    " seq BIGSERIAL PRIMARY KEY,"
    " replay TEXT NOT NULL REFERENCES shared_replays(id),"
    " receiver TEXT NOT NULL,"
    " first_launch BOOLEAN NOT NULL,"
    " delivered BOOLEAN NOT NULL DEFAULT false,"
    " UNIQUE(replay, receiver));"
    "COMMIT;";

// One statement does the whole save, so concurrent saves from many processes stay consistent.
constexpr const char* kSave =
    "WITH up AS ("
    " INSERT INTO scores(board, name, score) VALUES($1, $2, $3::integer)"
    " ON CONFLICT(board, name) DO UPDATE SET score = EXCLUDED.score, reached = nextval('scores_reached')"
    " WHERE scores.score < EXCLUDED.score"
    " RETURNING id, score, reached),"
    " cur AS ("
    " SELECT id, score, reached, true AS improved FROM up"
    " UNION ALL"
    " SELECT id, score, reached, false FROM scores WHERE board = $1 AND name = $2 AND NOT EXISTS (SELECT 1 FROM up))"
    " SELECT cur.id, cur.score, cur.improved,"
    " (SELECT COUNT(*) + 1 FROM scores s"
    " WHERE s.board = $1 AND (s.score > cur.score OR (s.score = cur.score AND s.reached < cur.reached)))"
    " FROM cur";
// Equal scores list the one reached first on top, the same order by which kSave counts a rank. A
// change to one must be made in the other.
constexpr const char* kTop =
    "SELECT id, name, score FROM scores WHERE board = $1 ORDER BY score DESC, reached ASC, id ASC LIMIT $2::integer";
// RETURNING gives a row just for a real insert: a taken id yields none and leaves the stored
// replay as it was.
constexpr const char* kAddReplay =
    "INSERT INTO shared_replays(id, owner_hash, player, body) VALUES($1, $2, $3, $4) ON CONFLICT(id) DO NOTHING RETURNING id";
constexpr const char* kReplay = "SELECT body FROM shared_replays WHERE id = $1";
// One statement: the open is counted unless it is the replay's own player, and the reply tells
// an unknown replay (no row) from an open counted before (counted false).
constexpr const char* kAddOpen =
    "WITH r AS (SELECT id, player FROM shared_replays WHERE id = $1),"
    " ins AS (INSERT INTO replay_opens(replay, receiver, first_launch)"
    " SELECT id, $2, $3::boolean FROM r WHERE player <> $2"
    " ON CONFLICT(replay, receiver) DO NOTHING RETURNING seq)"
    " SELECT EXISTS (SELECT 1 FROM ins) FROM r";
// Handed out and marked in one statement; rows another process is handing out are skipped.
constexpr const char* kTakeNews =
    "UPDATE replay_opens SET delivered = true WHERE seq IN ("
    " SELECT o.seq FROM replay_opens o JOIN shared_replays r ON r.id = o.replay"
    " WHERE r.owner_hash = $1 AND NOT o.delivered ORDER BY o.seq LIMIT $2::integer"
    " FOR UPDATE OF o SKIP LOCKED)"
    " RETURNING seq, receiver, first_launch";

// Frees the libpq result on every way out of a method, including the throw in check.
struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// libpq may hand back no result at all, for example when out of memory; the reason is then read
// from the connection instead of the result.
void check(PGconn* c, const Result& r, ExecStatusType want, const char* what) {
    if (!r || PQresultStatus(r.get()) != want)
        throw StoreError(std::string(what) + ": " + (r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c)));
}

int32_t asInt(const PGresult* r, int row, int col) { return static_cast<int32_t>(std::strtol(PQgetvalue(r, row, col), nullptr, 10)); }
// Copies by the length libpq reports, so the text is not scanned for its end.
std::string asText(const PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

}  // namespace

PostgresStore::PostgresStore(const std::string& address) : address_(address) { connect(); }

PostgresStore::~PostgresStore() { PQfinish(conn_); }

// Prepared statements belong to one database session, so a new connection must prepare them again
// before execute can call them by name. The schema comes first because the statements refer to its
// tables.
void PostgresStore::connect() {
    // PQfinish does nothing on null, which is what the constructor's call finds here; on a
    // reconnect it releases the dead connection.
    PQfinish(conn_);
    conn_ = PQconnectdb(address_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // libpq's message names the host and the reason, never the password.
        std::string why = PQerrorMessage(conn_);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // The message was copied into why because its buffer belongs to the connection freed here.
        // The null makes the next request try to connect again and keeps the destructor from
        // freeing the connection twice.
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    // PQexec runs the whole script but returns the last statement's result, so the status checked
    // is that of COMMIT although the script contains a SELECT. The script stops at the first
    // error, which then becomes the result.
    Result schema(PQexec(conn_, kSchema));
    check(conn_, schema, PGRES_COMMAND_OK, "setting up the score table failed");
    Result save(PQprepare(conn_, "save", kSave, 3, nullptr));
    check(conn_, save, PGRES_COMMAND_OK, "preparing the save failed");
    Result top(PQprepare(conn_, "top", kTop, 2, nullptr));
    check(conn_, top, PGRES_COMMAND_OK, "preparing the listing failed");
    const std::pair<const char*, const char*> shares[] = {
        {"add_replay", kAddReplay}, {"replay", kReplay}, {"add_open", kAddOpen}, {"take_news", kTakeNews}};
    for (const auto& [name, sql] : shares) {
        // The 0 declares no parameter types in advance; the server works them out from the SQL.
        Result r(PQprepare(conn_, name, sql, 0, nullptr));
        check(conn_, r, PGRES_COMMAND_OK, "preparing the shared replays' statements failed");
    }
}

// A database restart drops the connection: the next request reconnects instead of failing forever.
void PostgresStore::ensureConnected() {
    // PQstatus reports the last known state without asking the server, so a connection that died
    // while idle can still look good here. execute catches that case.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) connect();
}

// The caller owns the returned result and wraps it in Result. Values go out as text and, by the
// final 0, come back as text.
PGresult* PostgresStore::execute(const char* statement, int count, const char* const* values) {
    ensureConnected();
    PGresult* r = PQexecPrepared(conn_, statement, count, values, nullptr, nullptr, 0);
    // No result counts as a fatal error, so a request that could not be sent also reaches the test
    // below. An SQL error on a live connection is not retried, because repeating it would not
    // help.
    ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    // A connection that died since the last request (a restarted database) costs this request nothing.
    if ((status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) && PQstatus(conn_) != CONNECTION_OK) {
        PQclear(r);
        connect();
        // The second result is returned whatever its status; the caller's check judges it.
        r = PQexecPrepared(conn_, statement, count, values, nullptr, nullptr, 0);
    }
    return r;
}

// Stores a score if it beats the name's best on that board, and returns the entry that stands
// afterwards. Saving 70 over a best of 90 returns 90 with improved false; an equal score changes
// nothing either, so the earlier time of reaching it is kept.
SaveResult PostgresStore::save(const std::string& board, const std::string& name, int32_t score) {
    std::lock_guard lock(mutex_);
    // Named so that the text outlives the pointer kept in values.
    std::string scoreText = std::to_string(score);
    const char* values[] = {board.c_str(), name.c_str(), scoreText.c_str()};
    Result r;
    // A save of the same new name committed by another process a moment ago is not in this
    // statement's snapshot: the second try sees it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        r.reset(execute("save", 3, values));
        check(conn_, r, PGRES_TUPLES_OK, "saving a score failed");
        // No row means that the insert met a conflict and the fallback SELECT did not see the
        // other row either.
        if (PQntuples(r.get()) == 1) break;
    }
    if (PQntuples(r.get()) != 1) throw StoreError("saving a score failed: no entry came back");
    SaveResult out;
    out.entry = {asInt(r.get(), 0, 0), name, asInt(r.get(), 0, 1)};
    // In text format PostgreSQL writes a boolean as "t" or "f".
    out.improved = std::string_view(PQgetvalue(r.get(), 0, 2)) == "t";
    // One more than the entries ahead: with 100 and an earlier 80 on the board, a new 80 ranks 3.
    // The name's own row is not counted, since its old score is lower or it ties with itself.
    out.rank = std::strtoll(PQgetvalue(r.get(), 0, 3), nullptr, 10);
    return out;
}

std::vector<ScoreEntry> PostgresStore::top(const std::string& board, int limit) {
    std::lock_guard lock(mutex_);
    std::string limitText = std::to_string(limit);
    const char* values[] = {board.c_str(), limitText.c_str()};
    Result r(execute("top", 2, values));
    check(conn_, r, PGRES_TUPLES_OK, "reading the board failed");
    std::vector<ScoreEntry> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({asInt(r.get(), i, 0), asText(r.get(), i, 1),
                       asInt(r.get(), i, 2)});
    return out;
}


bool PostgresStore::addReplay(const std::string& id, const std::string& ownerHash, const std::string& player,
                              const std::string& body) {
    std::lock_guard lock(mutex_);
    const char* values[] = {id.c_str(), ownerHash.c_str(), player.c_str(), body.c_str()};
    Result r(execute("add_replay", 4, values));
    check(conn_, r, PGRES_TUPLES_OK, "keeping a shared replay failed");
    // False means the id was taken, and the caller may draw another.
    return PQntuples(r.get()) == 1;
}

std::optional<std::string> PostgresStore::replay(const std::string& id) {
    std::lock_guard lock(mutex_);
    const char* values[] = {id.c_str()};
    Result r(execute("replay", 1, values));
    check(conn_, r, PGRES_TUPLES_OK, "reading a shared replay failed");
    // The id is the primary key, so there is one row or none.
    if (PQntuples(r.get()) != 1) return std::nullopt;
    return asText(r.get(), 0, 0);
}

// Nothing means an unknown replay, true a newly counted open, and false a repeated open or one by
// the replay's own player.
std::optional<bool> PostgresStore::addOpen(const std::string& id, const std::string& receiver, bool firstLaunch) {
    std::lock_guard lock(mutex_);
    const char* values[] = {id.c_str(), receiver.c_str(), firstLaunch ? "true" : "false"};
    Result r(execute("add_open", 3, values));
    check(conn_, r, PGRES_TUPLES_OK, "counting an open failed");
    if (PQntuples(r.get()) != 1) return std::nullopt;
    return std::string_view(PQgetvalue(r.get(), 0, 0)) == "t";
}

// Fetching also marks the opens as delivered, so a following call continues with later ones. At
// most limit are taken, the oldest first.
std::vector<ReplayOpen> PostgresStore::takeNews(const std::string& ownerHash, int limit) {
    std::lock_guard lock(mutex_);
    std::string limitText = std::to_string(limit);
    const char* values[] = {ownerHash.c_str(), limitText.c_str()};
    Result r(execute("take_news", 2, values));
    check(conn_, r, PGRES_TUPLES_OK, "reading the share news failed");
    std::vector<ReplayOpen> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({std::strtoll(PQgetvalue(r.get(), i, 0), nullptr, 10),
                       asText(r.get(), i, 1),
                       std::string_view(PQgetvalue(r.get(), i, 2)) == "t"});
    // UPDATE ... RETURNING promises no row order, although the inner SELECT picked the rows by
    // seq.
    std::sort(out.begin(), out.end(), [](const ReplayOpen& a, const ReplayOpen& b) { return a.seq < b.seq; });
    return out;
}

}  // namespace vss
