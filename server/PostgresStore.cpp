#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "server/ScoreRules.h"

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
    // Columns later servers added; replays shared before expiry existed get their whole time from
    // the day it came (now() is taken once, for the rows already there).
    "ALTER TABLE shared_replays ADD COLUMN IF NOT EXISTS name TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE shared_replays ADD COLUMN IF NOT EXISTS height INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE shared_replays ADD COLUMN IF NOT EXISTS shared_at BIGINT NOT NULL"
    " DEFAULT extract(epoch FROM now())::bigint;"
    "CREATE INDEX IF NOT EXISTS shared_replays_age ON shared_replays(shared_at);"
    "ALTER TABLE replay_opens ADD COLUMN IF NOT EXISTS receiver_hash TEXT;"
    // Opens count once per receiving install, whatever player id it gives.
    "CREATE UNIQUE INDEX IF NOT EXISTS replay_opens_install ON replay_opens(replay, receiver_hash);"
    // A name's entries over every board: renames, and what keeps a top run's shared replay.
    "CREATE INDEX IF NOT EXISTS scores_name ON scores(name);";

// The board order's Fenwick tree (see RankTree.h, whose numbers these functions repeat), and the
// save as one function: one statement writes the entry and the tree and answers from what it
// wrote, so the reply never shows a best older than the one just stored.
constexpr const char* kRankFunctions =
    "CREATE TABLE IF NOT EXISTS rank_tree(board TEXT NOT NULL, node BIGINT NOT NULL, n BIGINT NOT NULL,"
    " PRIMARY KEY(board, node));"
    "CREATE TABLE IF NOT EXISTS store_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE OR REPLACE FUNCTION vs_rank_place(s integer) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT"
    " AS $$ SELECT (1000000 - s)::bigint + 1 $$;"
    "CREATE OR REPLACE FUNCTION vs_tree_nodes(i bigint) RETURNS SETOF bigint LANGUAGE plpgsql IMMUTABLE STRICT AS $$"
    " BEGIN WHILE i > 0 AND i <= (1::bigint << 20) LOOP RETURN NEXT i; i := i + (i & -i); END LOOP; END $$;"
    "CREATE OR REPLACE FUNCTION vs_prefix_nodes(i bigint) RETURNS SETOF bigint LANGUAGE plpgsql IMMUTABLE STRICT AS $$"
    " BEGIN WHILE i > 0 LOOP RETURN NEXT i; i := i - (i & -i); END LOOP; END $$;"
    // Nodes are written in ascending order, so two saves never wait on each other in a circle.
    "CREATE OR REPLACE FUNCTION vs_tree_move(b text, old_place bigint, new_place bigint) RETURNS void"
    " LANGUAGE sql AS $$"
    " INSERT INTO rank_tree AS t(board, node, n)"
    " SELECT b, node, SUM(d) FROM (SELECT vs_tree_nodes(new_place) AS node, 1 AS d"
    " UNION ALL SELECT vs_tree_nodes(old_place), -1) x GROUP BY node HAVING SUM(d) <> 0 ORDER BY node"
    " ON CONFLICT(board, node) DO UPDATE SET n = t.n + EXCLUDED.n $$;"
    "CREATE OR REPLACE FUNCTION vs_save(b text, nm text, s integer)"
    " RETURNS TABLE(entry_id integer, entry_score integer, entry_improved boolean, entry_rank bigint)"
    " LANGUAGE plpgsql AS $$"
    " DECLARE eid integer; escore integer; ereached bigint; newr bigint; did boolean := false;"
    " BEGIN"
    "  LOOP"
    // The row is locked and read as it is now, not as this statement's snapshot had it.
    "   SELECT e.id, e.score, e.reached INTO eid, escore, ereached FROM scores e"
    "    WHERE e.board = b AND e.name = nm FOR UPDATE;"
    "   EXIT WHEN FOUND;"
    "   newr := nextval('scores_reached');"
    "   INSERT INTO scores AS e(board, name, score, reached) VALUES(b, nm, s, newr)"
    "    ON CONFLICT(board, name) DO NOTHING RETURNING e.id INTO eid;"
    "   IF eid IS NOT NULL THEN"
    "    escore := s; ereached := newr; did := true;"
    "    PERFORM vs_tree_move(b, NULL, vs_rank_place(s));"
    "    EXIT;"
    "   END IF;"
    "  END LOOP;"
    "  IF NOT did AND s > escore THEN"
    "   newr := nextval('scores_reached');"
    "   UPDATE scores e SET score = s, reached = newr WHERE e.id = eid;"
    "   PERFORM vs_tree_move(b, vs_rank_place(escore), vs_rank_place(s));"
    "   escore := s; ereached := newr; did := true;"
    "  END IF;"
    // The nodes as an array, so the sum is at most 20 lookups in the tree's key whatever the
    // planner believes of the table (a join read all of a large board's nodes: 11 ms a save).
    "  RETURN QUERY SELECT eid, escore, did, 1 + COALESCE((SELECT SUM(t.n) FROM rank_tree t WHERE t.board = b"
    "   AND t.node = ANY(ARRAY(SELECT vs_prefix_nodes(vs_rank_place(escore) - 1)))), 0)::bigint"
    "   + (SELECT COUNT(*) FROM scores e WHERE e.board = b AND e.score = escore AND e.reached < ereached);"
    " END $$;"
    // A rename: the name's entries on the shown boards become the new name's; where that name has
    // an entry on the board already, the better-ranked one stays and the other leaves the tree.
    "CREATE OR REPLACE FUNCTION vs_rename(old_name text, new_name text) RETURNS void LANGUAGE plpgsql AS $$"
    " DECLARE e record; t record;"
    " BEGIN"
    "  FOR e IN SELECT id, board, score, reached FROM scores WHERE name = old_name"
    "   AND substr(board, 1, 6) <> 'claim:' ORDER BY board FOR UPDATE LOOP"
    "   SELECT id, score, reached INTO t FROM scores WHERE board = e.board AND name = new_name FOR UPDATE;"
    "   IF FOUND AND (t.score > e.score OR (t.score = e.score AND t.reached < e.reached)) THEN"
    "    DELETE FROM scores WHERE id = e.id;"
    "    PERFORM vs_tree_move(e.board, vs_rank_place(e.score), NULL);"
    "    CONTINUE;"
    "   END IF;"
    "   IF FOUND THEN"
    "    DELETE FROM scores WHERE id = t.id;"
    "    PERFORM vs_tree_move(e.board, vs_rank_place(t.score), NULL);"
    "   END IF;"
    "   UPDATE scores SET name = new_name WHERE id = e.id;"
    "  END LOOP;"
    " END $$;"
    // A database from before the tree: its entries are counted in once, a place at a time (a
    // board of a million entries holds far fewer distinct heights).
    "DO $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM store_meta WHERE key = 'rank_tree') THEN"
    "  INSERT INTO rank_tree(board, node, n) SELECT board, node, SUM(n) FROM"
    "   (SELECT board, vs_tree_nodes(place) AS node, n FROM"
    "    (SELECT board, vs_rank_place(score) AS place, COUNT(*) AS n FROM scores GROUP BY board, score) p) x"
    "   GROUP BY board, node;"
    "  INSERT INTO store_meta VALUES('rank_tree', '1');"
    " END IF; END $$;"
    // A database from before verified runs: every entry on a shown board then was a bare claim,
    // so it moves to that board's claims, with its place in the rank tree. Once.
    "DO $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM store_meta WHERE key = 'claims_split') THEN"
    "  UPDATE scores SET board = 'claim:' || board WHERE substr(board, 1, 6) <> 'claim:';"
    "  UPDATE rank_tree SET board = 'claim:' || board WHERE substr(board, 1, 6) <> 'claim:';"
    "  INSERT INTO store_meta VALUES('claims_split', '1');"
    " END IF; END $$;";
constexpr const char* kSave = "SELECT * FROM vs_save($1, $2, $3::integer)";
static_assert(kMaxScore == 1'000'000, "vs_rank_place above spells out the highest score");
constexpr const char* kTop =
    "SELECT id, name, score FROM scores WHERE board = $1 ORDER BY score DESC, reached ASC, id ASC LIMIT $2::integer";
// The room shared replays take is a running sum; a replay goes in only while the sum stays in bounds.
constexpr const char* kReplayBytesInit =
    "INSERT INTO store_meta VALUES('replay_bytes',"
    " (SELECT COALESCE(SUM(octet_length(body)), 0) FROM shared_replays)::text) ON CONFLICT(key) DO NOTHING;";
constexpr const char* kAddReplay =
    "WITH room AS (UPDATE store_meta SET value = (value::bigint + octet_length($4))::text"
    " WHERE key = 'replay_bytes' AND value::bigint + octet_length($4) <= $5::bigint RETURNING 1)"
    " INSERT INTO shared_replays(id, owner_hash, player, body, name, height, shared_at)"
    " SELECT $1, $2, $3, $4, $6, $7::integer, $8::bigint FROM room"
    " ON CONFLICT(id) DO NOTHING RETURNING id";
constexpr const char* kReplay = "SELECT body FROM shared_replays WHERE id = $1";
// One statement: the open is counted unless it is the sharer's own (the same install or player
// id) or that install's or player id's again, and the reply tells an unknown replay (no row) from
// an open counted before (counted false).
constexpr const char* kAddOpen =
    "WITH r AS (SELECT id, player, owner_hash FROM shared_replays WHERE id = $1),"
    " ins AS (INSERT INTO replay_opens(replay, receiver, first_launch, receiver_hash)"
    " SELECT id, $2, $3::boolean, $4 FROM r WHERE player <> $2 AND owner_hash <> $4"
    " ON CONFLICT DO NOTHING RETURNING seq)"
    " SELECT EXISTS (SELECT 1 FROM ins) FROM r";
// Replays past their days, unless the run one holds is a shown board's top entry (its name there
// at its height, nobody higher or as high and there first); their room is given back in the same
// statement.
constexpr const char* kExpireReplays =
    "WITH old AS (SELECT id FROM shared_replays r WHERE shared_at < $1::bigint AND NOT EXISTS ("
    " SELECT 1 FROM scores s WHERE s.name = r.name AND s.score = r.height AND substr(s.board, 1, 6) <> 'claim:'"
    " AND NOT EXISTS (SELECT 1 FROM scores u WHERE u.board = s.board"
    " AND (u.score > s.score OR (u.score = s.score AND u.reached < s.reached))))"
    " FOR UPDATE SKIP LOCKED),"
    " opens AS (DELETE FROM replay_opens WHERE replay IN (SELECT id FROM old)),"
    " gone AS (DELETE FROM shared_replays WHERE id IN (SELECT id FROM old) RETURNING octet_length(body) AS n),"
    " room AS (UPDATE store_meta SET value = (value::bigint - (SELECT COALESCE(SUM(n), 0) FROM gone))::text"
    " WHERE key = 'replay_bytes')"
    " SELECT COUNT(*) FROM gone";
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

int32_t asInt(const PGresult* r, int row, int col) {
    return static_cast<int32_t>(std::strtol(PQgetvalue(r, row, col), nullptr, 10));
}
std::string asText(const PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// The set-up's mark, kept in store_meta once it has run: a hash of its text, so a server with
// other tables or functions runs it again. A process that finds its mark skips the set-up, whose
// ALTERs take the busiest tables' strongest locks: run beside working servers it would stall
// every save, or deadlock with one, each time a server or a worker starts.
std::string schemaMark(std::string_view schema) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : schema) h = (h ^ c) * 1099511628211ull;
    char mark[17];
    std::snprintf(mark, sizeof mark, "%016llx", static_cast<unsigned long long>(h));
    return mark;
}

bool schemaMarked(PGconn* c, const std::string& mark) {
    Result there(PQexec(c, "SELECT to_regclass('store_meta') IS NOT NULL"));
    if (!there || PQresultStatus(there.get()) != PGRES_TUPLES_OK || asText(there.get(), 0, 0) != "t") return false;
    Result found(PQexec(c, "SELECT value FROM store_meta WHERE key = 'schema'"));
    return found && PQresultStatus(found.get()) == PGRES_TUPLES_OK && PQntuples(found.get()) == 1 &&
           asText(found.get(), 0, 0) == mark;
}

}  // namespace

PostgresStore::PostgresStore(const std::string& address) : address_(address) { connect(); }

PostgresStore::~PostgresStore() { PQfinish(conn_); }

void PostgresStore::connect() {
    // Processes starting together on one database each set the schema up and prepare their
    // statements in one transaction under one advisory lock, so none reads a table another is
    // altering; a deadlock with a running server's statement costs a fresh connection and a retry.
    for (int attempt = 1;; ++attempt) {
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
        try {
            setUp();
            return;
        } catch (const StoreError&) {
            if (!deadlocked_ || attempt == 5) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
        }
    }
}

void PostgresStore::setUp() {
    deadlocked_ = false;
    auto checked = [this](const Result& r, ExecStatusType want, const char* what) {
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        deadlocked_ = state && std::string_view(state) == "40P01";
        check(conn_, r, want, what);
    };
    const std::string schema = std::string(kSchema) + kRankFunctions + kReplayBytesInit;
    const std::string mark = schemaMark(schema);
    // A database this version has set up already: only the statements are prepared.
    const std::string run = schemaMarked(conn_, mark) ? std::string("BEGIN")
                                                      : schema + "INSERT INTO store_meta VALUES('schema', '" + mark +
                                                            "') ON CONFLICT(key) DO UPDATE SET value = EXCLUDED.value;";
    Result made(PQexec(conn_, run.c_str()));
    checked(made, PGRES_COMMAND_OK, "setting up the score table failed");
    Result save(PQprepare(conn_, "save", kSave, 3, nullptr));
    checked(save, PGRES_COMMAND_OK, "preparing the save failed");
    Result top(PQprepare(conn_, "top", kTop, 2, nullptr));
    checked(top, PGRES_COMMAND_OK, "preparing the listing failed");
    const std::pair<const char*, const char*> shares[] = {
        {"add_replay", kAddReplay},
        {"replay_room", "SELECT value FROM store_meta WHERE key = 'replay_bytes'"},
        {"replay", kReplay},
        {"add_open", kAddOpen},
        {"take_news", kTakeNews},
        {"expire_replays", kExpireReplays},
        {"rename", "SELECT vs_rename($1, $2)"}};
    for (const auto& [name, sql] : shares) {
        Result r(PQprepare(conn_, name, sql, 0, nullptr));
        checked(r, PGRES_COMMAND_OK, "preparing the shared replays' statements failed");
    }
    Result done(PQexec(conn_, "COMMIT"));
    checked(done, PGRES_COMMAND_OK, "setting up the score table failed");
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

SaveResult PostgresStore::save(const std::string& board, const std::string& name, int32_t score) {
    std::lock_guard lock(mutex_);
    std::string scoreText = std::to_string(score);
    const char* values[] = {board.c_str(), name.c_str(), scoreText.c_str()};
    Result r(execute("save", 3, values));
    check(conn_, r, PGRES_TUPLES_OK, "saving a score failed");
    if (PQntuples(r.get()) != 1) throw StoreError("saving a score failed: no entry came back");
    SaveResult out;
    out.entry = {asInt(r.get(), 0, 0), name, asInt(r.get(), 0, 1)};
    out.improved = std::string_view(PQgetvalue(r.get(), 0, 2)) == "t";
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
        out.push_back({asInt(r.get(), i, 0), asText(r.get(), i, 1), asInt(r.get(), i, 2)});
    return out;
}

ScoreStore::Kept PostgresStore::addReplay(const SharedReplay& replay, uint64_t maxStoredBytes) {
    std::lock_guard lock(mutex_);
    std::string max = std::to_string(maxStoredBytes), height = std::to_string(replay.height),
                at = std::to_string(replay.sharedAt);
    const char* values[] = {replay.id.c_str(), replay.ownerHash.c_str(), replay.player.c_str(), replay.body.c_str(),
                            max.c_str(),       replay.name.c_str(),      height.c_str(),        at.c_str()};
    Result r(execute("add_replay", 8, values));
    check(conn_, r, PGRES_TUPLES_OK, "keeping a shared replay failed");
    if (PQntuples(r.get()) == 1) return Kept::Yes;
    // Nothing came back: either no room (the sum was not raised) or the id was taken.
    Result room(execute("replay_room", 0, nullptr));
    check(conn_, room, PGRES_TUPLES_OK, "measuring the shared replays failed");
    uint64_t used = PQntuples(room.get()) == 1 ? std::strtoull(PQgetvalue(room.get(), 0, 0), nullptr, 10) : 0;
    return used + replay.body.size() > maxStoredBytes ? Kept::NoRoom : Kept::IdTaken;
}

int64_t PostgresStore::expireReplays(int64_t sharedBefore) {
    std::lock_guard lock(mutex_);
    std::string before = std::to_string(sharedBefore);
    const char* values[] = {before.c_str()};
    Result r(execute("expire_replays", 1, values));
    check(conn_, r, PGRES_TUPLES_OK, "dropping the expired shared replays failed");
    return PQntuples(r.get()) == 1 ? std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10) : 0;
}

void PostgresStore::renameEntries(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    const char* values[] = {from.c_str(), to.c_str()};
    Result r(execute("rename", 2, values));
    check(conn_, r, PGRES_TUPLES_OK, "renaming a name's entries failed");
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

std::optional<bool> PostgresStore::addOpen(const std::string& id, const std::string& receiver, const std::string& receiverHash,
                                           bool firstLaunch) {
    std::lock_guard lock(mutex_);
    const char* values[] = {id.c_str(), receiver.c_str(), firstLaunch ? "true" : "false", receiverHash.c_str()};
    Result r(execute("add_open", 4, values));
    check(conn_, r, PGRES_TUPLES_OK, "counting an open failed");
    if (PQntuples(r.get()) != 1) return std::nullopt;
    return std::string_view(PQgetvalue(r.get(), 0, 0)) == "t";
}

std::vector<ReplayOpen> PostgresStore::takeNews(const std::string& ownerHash, int limit) {
    std::lock_guard lock(mutex_);
    std::string limitText = std::to_string(limit);
    const char* values[] = {ownerHash.c_str(), limitText.c_str()};
    Result r(execute("take_news", 2, values));
    check(conn_, r, PGRES_TUPLES_OK, "reading the share news failed");
    std::vector<ReplayOpen> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({std::strtoll(PQgetvalue(r.get(), i, 0), nullptr, 10), asText(r.get(), i, 1),
                       std::string_view(PQgetvalue(r.get(), i, 2)) == "t"});
    std::sort(out.begin(), out.end(), [](const ReplayOpen& a, const ReplayOpen& b) { return a.seq < b.seq; });
    return out;
}

}  // namespace vss

namespace vss {

std::vector<SqlRow> PostgresStore::sql(const std::string& text, const std::vector<std::string>& params, const char* postgresSql) {
    // ?N becomes $N; nothing else differs in the statements both stores share.
    std::string pg = postgresSql ? postgresSql : text;
    for (char& c : pg)
        if (c == '?') c = '$';
    std::lock_guard lock(mutex_);
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    auto run = [&] {
        return PQexecParams(conn_, pg.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    };
    ensureConnected();
    Result r(run());
    if (PQstatus(conn_) != CONNECTION_OK) {
        connect();
        r.reset(run());
    }
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw StoreError(std::string("a statement failed: ") + (r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_)));
    std::vector<SqlRow> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        SqlRow row;
        for (int c = 0; c < PQnfields(r.get()); ++c)
            row.push_back(PQgetisnull(r.get(), i, c) ? std::nullopt : std::optional(asText(r.get(), i, c)));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vss
