/*
 * Keeps scores, shared replays and their opens in one SQLite file, reached through a single
 * connection guarded by mutex_. The constructor makes or upgrades the tables in a fixed order and
 * then prepares the statements that the methods reuse. Methods that change several rows wrap
 * themselves in a Transaction, which rolls back unless commit() succeeded, and a Reset readies
 * each reused statement for its next use. Ranks come from a Fenwick tree per board, changed in the
 * same transaction as the scores, and the size of the shared replays is a running sum kept the
 * same way.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string_view>
#include <thread>
#include <vector>

#include "server/RankTree.h"
#include "server/ScoreRules.h"

namespace vss {

namespace {

// One best per name on each board; rows from before boards existed belong to the tower's.
#define SCORES_COLUMNS                       \
    "(id INTEGER PRIMARY KEY AUTOINCREMENT," \
    " board TEXT NOT NULL DEFAULT 'tower',"  \
    " name TEXT NOT NULL,"                   \
    " score INTEGER NOT NULL,"               \
    " reached INTEGER NOT NULL,"             \
    " UNIQUE(board, name))"

// IF NOT EXISTS leaves a table from an older file in its old shape, so the constructor runs the
// migrations after this and creates the indexes on newer columns last. With WAL,
// synchronous=NORMAL may lose the latest commits in a power cut but keeps the file consistent.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS scores" SCORES_COLUMNS
    ";"
    "CREATE TABLE IF NOT EXISTS shared_replays("
    " id TEXT PRIMARY KEY,"
    " owner_hash TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " name TEXT NOT NULL DEFAULT '',"
    " height INTEGER NOT NULL DEFAULT 0,"
    " shared_at INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS shared_replays_owner ON shared_replays(owner_hash);"
    "CREATE TABLE IF NOT EXISTS replay_opens("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " replay TEXT NOT NULL REFERENCES shared_replays(id),"
    " receiver TEXT NOT NULL,"
    " first_launch INTEGER NOT NULL,"
    " delivered INTEGER NOT NULL DEFAULT 0,"
    " receiver_hash TEXT,"
    " UNIQUE(replay, receiver));";

// Columns later servers added, for a file made before them: (table, column, its declaration, and
// what fills it for the rows already there).
struct LaterColumn {
    const char* table;
    const char* column;
    const char* declaration;
    const char* fill;  // nullptr: the declaration's default
};
// SQLite refuses to add a NOT NULL column without a default that is not NULL, hence the DEFAULT on
// each such line.
constexpr LaterColumn kLaterColumns[] = {
    {"shared_replays", "name", "TEXT NOT NULL DEFAULT ''", nullptr},
    {"shared_replays", "height", "INTEGER NOT NULL DEFAULT 0", nullptr},
    // Replays shared before expiry existed get their whole time from the day it came.
    {"shared_replays", "shared_at", "INTEGER NOT NULL DEFAULT 0",
     "UPDATE shared_replays SET shared_at = CAST(strftime('%s', 'now') AS INTEGER)"},
    {"replay_opens", "receiver_hash", "TEXT", nullptr},
};

// SQLite cannot change a table's UNIQUE rule in place: a board-less table is copied into the new
// shape, ids and order of arrival kept. Run inside a write transaction.
constexpr const char* kMigrateToBoards = "CREATE TABLE scores_with_boards" SCORES_COLUMNS
                                         ";"
                                         "INSERT INTO scores_with_boards(id, board, name, score, reached)"
                                         " SELECT id, 'tower', name, score, reached FROM scores;"
                                         "DROP TABLE scores;"
                                         "ALTER TABLE scores_with_boards RENAME TO scores;";
// Runs after addBoards and addLaterColumns, because it indexes board, shared_at and receiver_hash,
// which an older file lacks until then. Opens with a NULL receiver_hash do not clash in the unique
// index, as SQLite treats NULLs as distinct.
constexpr const char* kIndexes =
    "CREATE INDEX IF NOT EXISTS scores_board_rank ON scores(board, score DESC, reached ASC);"
    "CREATE INDEX IF NOT EXISTS scores_reached ON scores(reached);"
    // A name's entries over every board: renames, and what keeps a top run's shared replay.
    "CREATE INDEX IF NOT EXISTS scores_name ON scores(name);"
    // Opens count once per receiving install, whatever player id it gives.
    "CREATE UNIQUE INDEX IF NOT EXISTS replay_opens_install ON replay_opens(replay, receiver_hash);"
    "CREATE INDEX IF NOT EXISTS shared_replays_age ON shared_replays(shared_at);"
    // The board order's Fenwick tree (RankTree.h): the entries above a score are at most 20 of its rows.
    "CREATE TABLE IF NOT EXISTS rank_tree(board TEXT NOT NULL, node INTEGER NOT NULL, n INTEGER NOT NULL,"
    " PRIMARY KEY(board, node)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS store_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);";
// The room shared replays take, kept as a running sum (a SUM over the bodies would read them all).
constexpr const char* kReplayBytesInit =
    "INSERT OR IGNORE INTO store_meta VALUES('replay_bytes',"
    " (SELECT COALESCE(SUM(length(CAST(body AS BLOB))), 0) FROM shared_replays));";
constexpr const char* kReplayBytes = "SELECT CAST(value AS INTEGER) FROM store_meta WHERE key = 'replay_bytes'";
// ?1 is a difference in bytes: addReplay passes the body's size, expireReplays a negated total.
// The value column holds text, hence the cast.
constexpr const char* kAddReplayBytes = "UPDATE store_meta SET value = CAST(value AS INTEGER) + ?1 WHERE key = 'replay_bytes'";
constexpr const char* kTiesAhead = "SELECT COUNT(*) FROM scores WHERE board = ?1 AND score = ?2 AND reached < ?3";

#undef SCORES_COLUMNS

// `reached` orders ties: it grows with every best that is set, so the first to a height ranks higher.
constexpr const char* kNextReached = "SELECT COALESCE(MAX(reached), 0) + 1 FROM scores";
// The numbers do not follow the column order: ?2 is reached, ?3 the score and ?4 the name. save()
// binds by these numbers, so both must change together.
constexpr const char* kInsertEntry = "INSERT INTO scores(board, name, score, reached) VALUES(?1, ?4, ?3, ?2)";
constexpr const char* kRaiseEntry = "UPDATE scores SET score = ?2, reached = ?3 WHERE id = ?1";
constexpr const char* kEntry = "SELECT id, score, reached FROM scores WHERE board = ?1 AND name = ?2";
// A node without a row counts as 0, so the first change inserts it and later ones add to it. ?3
// may be negative, when an entry leaves a place.
constexpr const char* kAddToNode =
    "INSERT INTO rank_tree(board, node, n) VALUES(?1, ?2, ?3) ON CONFLICT(board, node) DO UPDATE SET n = n + excluded.n";
constexpr const char* kNode = "SELECT n FROM rank_tree WHERE board = ?1 AND node = ?2";
// The same order as the ranking in save(): higher score first, then the smaller reached. The id
// only settles rows that tie on both.
constexpr const char* kTop =
    "SELECT id, name, score FROM scores WHERE board = ?1 ORDER BY score DESC, reached ASC, id ASC LIMIT ?2";
constexpr const char* kAddReplay =
    "INSERT INTO shared_replays(id, owner_hash, player, body, name, height, shared_at)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(id) DO NOTHING";
constexpr const char* kReplay = "SELECT body FROM shared_replays WHERE id = ?1";
constexpr const char* kReplayPlayer = "SELECT player, owner_hash FROM shared_replays WHERE id = ?1";
// Either rule (the same install, or the same player id) makes an open one seen before.
constexpr const char* kAddOpen =
    "INSERT OR IGNORE INTO replay_opens(replay, receiver, first_launch, receiver_hash) VALUES(?1, ?2, ?3, ?4)";
// A replay past its days, unless its run is a shown board's top entry: its name there at its
// height, with nobody above it (higher, or as high and there first).
constexpr const char* kExpiredReplays =
    "SELECT id, length(CAST(body AS BLOB)) FROM shared_replays r WHERE shared_at < ?1 AND NOT EXISTS ("
    " SELECT 1 FROM scores s WHERE s.name = r.name AND s.score = r.height AND substr(s.board, 1, 6) <> 'claim:'"
    " AND NOT EXISTS (SELECT 1 FROM scores u WHERE u.board = s.board"
    " AND (u.score > s.score OR (u.score = s.score AND u.reached < s.reached))))";
static_assert(std::string_view(kClaimsPrefix).size() == 6, "the statements above spell out the claims prefix");
// Handed out and marked in one statement: two sign-ins at once never both get an open.
constexpr const char* kTakeNews =
    "UPDATE replay_opens SET delivered = 1 WHERE seq IN ("
    " SELECT o.seq FROM replay_opens o JOIN shared_replays r ON r.id = o.replay"
    " WHERE r.owner_hash = ?1 AND o.delivered = 0 ORDER BY o.seq LIMIT ?2)"
    " RETURNING seq, receiver, first_launch";

// The text is asked for before its length, so that sqlite3_column_bytes counts the bytes of that
// same UTF-8 form. NULL becomes an empty string; a caller that must tell the two apart checks the
// column type first, as sql() does.
std::string columnText(sqlite3_stmt* s, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before the statement
// runs.
void bindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Leaves a statement ready for its next use, whatever happened to this one.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        // A reset alone keeps the old bindings, so they are cleared too: a parameter left unbound
        // next time is then NULL rather than a stale value.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

}  // namespace

// The destructor does not run for a constructor that throws, so the failing paths here close the
// connection themselves. Prepared statements are finalized before that, because sqlite3_close
// refuses a connection that still has some.
SqliteStore::SqliteStore(const std::string& file) {
    std::filesystem::path parent = std::filesystem::absolute(file).parent_path();
    folder_ = parent.empty() ? "." : parent.string();
    // NOMUTEX turns off SQLite's own locking of the connection, so a method that touches db_ or
    // its statements must hold mutex_.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open '" + file + "': " + why);
    }
    sqlite3_busy_timeout(db_, 5000);  // another server process on the same file may hold the lock a moment
    std::string why;
    // Two processes opening a new file at once (a server and its own verify workers) may meet in
    // the switch to WAL, where SQLite answers "locked" at once instead of waiting: the schema,
    // which changes nothing twice, is tried again for a while.
    bool made = false;
    for (int attempt = 0; attempt < 50 && !made; ++attempt) {
        made = run(kSchema, why);
        if (made || sqlite3_errcode(db_) != SQLITE_BUSY) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Each step relies on the ones before it: the indexes need the added columns, and the running
    // sum needs store_meta, which kIndexes creates. Making the sum reads every body, so it is done
    // only when its row is absent.
    if (!made || !addBoards(why) || !addLaterColumns(why) || !run(kIndexes, why) ||
        (!holds("SELECT 1 FROM store_meta WHERE key = 'replay_bytes'") && !run(kReplayBytesInit, why))) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("'" + file + "' is not a score database: " + why);
    }
    // These come before buildRankTree because it writes through addToNode_. They cannot come
    // before the schema steps, since preparing a statement needs its tables to exist.
    nextReached_ = prepare(kNextReached);
    insertEntry_ = prepare(kInsertEntry);
    raiseEntry_ = prepare(kRaiseEntry);
    entry_ = prepare(kEntry);
    addToNode_ = prepare(kAddToNode);
    node_ = prepare(kNode);
    tiesAhead_ = prepare(kTiesAhead);
    begin_ = prepare("BEGIN IMMEDIATE");
    commit_ = prepare("COMMIT");
    rollback_ = prepare("ROLLBACK");
    if (!buildRankTree(why) || !splitClaims(why)) {
        for (sqlite3_stmt* done : prepared_) sqlite3_finalize(done);
        prepared_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("'" + file + "' cannot be ranked: " + why);
    }
    top_ = prepare(kTop);
    addReplay_ = prepare(kAddReplay);
    replayBytes_ = prepare(kReplayBytes);
    addReplayBytes_ = prepare(kAddReplayBytes);
    replay_ = prepare(kReplay);
    replayPlayer_ = prepare(kReplayPlayer);
    addOpen_ = prepare(kAddOpen);
    takeNews_ = prepare(kTakeNews);
}

// Runs several statements in turn and stops at the first that fails. The work of the earlier ones
// then stays in the open transaction, which is why the migrations roll back after a failure.
bool SqliteStore::run(const char* sql, std::string& why) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    why = error ? error : "unknown error";
    sqlite3_free(error);
    return false;
}

// A question about the file's shape: true when the query gives a row.
bool SqliteStore::holds(const std::string& query) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, query.c_str(), -1, &s, nullptr);
    bool row = s && sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return row;
}

// Asked again inside the write lock: another server process may have moved the table meanwhile.
// A file that needs nothing takes no write lock at all (many workers open it at once).
bool SqliteStore::addBoards(std::string& why) {
    if (holds("SELECT 1 FROM pragma_table_info('scores') WHERE name = 'board'")) return true;
    if (!run("BEGIN IMMEDIATE;", why)) return false;
    sqlite3_stmt* columns = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_table_info('scores') WHERE name = 'board'", -1, &columns, nullptr) !=
        SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        std::string ignored;
        run("ROLLBACK;", ignored);
        return false;
    }
    bool hasBoard = sqlite3_step(columns) == SQLITE_ROW;
    sqlite3_finalize(columns);
    // Creating, copying, dropping and renaming share one transaction, so a failure halfway leaves
    // the old scores table as it was.
    if (!hasBoard && !run(kMigrateToBoards, why)) {
        // The rollback's own message goes elsewhere, so that why keeps the reason of the first
        // failure.
        std::string ignored;
        run("ROLLBACK;", ignored);
        return false;
    }
    return run("COMMIT;", why);
}

// Inside the write lock, as addBoards: the columns a file from an older server lacks.
bool SqliteStore::addLaterColumns(std::string& why) {
    auto there = [&](const LaterColumn& c) {
        return holds(std::string("SELECT 1 FROM pragma_table_info('") + c.table + "') WHERE name = '" + c.column + "'");
    };
    if (std::all_of(std::begin(kLaterColumns), std::end(kLaterColumns), there)) return true;
    if (!run("BEGIN IMMEDIATE;", why)) return false;
    for (const LaterColumn& c : kLaterColumns) {
        if (there(c)) continue;
        std::string add = std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.declaration + ";";
        // The fill runs only for a column added just now, in the same transaction. On a later
        // start it would overwrite the real times of shared replays.
        if (!run(add.c_str(), why) || (c.fill && !run(c.fill, why))) {
            std::string ignored;
            run("ROLLBACK;", ignored);
            return false;
        }
    }
    return run("COMMIT;", why);
}

// A database from before verified runs: every entry on a shown board then was a bare claim, so it
// moves to that board's claims, with its place in the rank tree. Once, inside the write lock.
bool SqliteStore::splitClaims(std::string& why) {
    if (holds("SELECT 1 FROM store_meta WHERE key = 'claims_split'")) return true;
    if (!run("BEGIN IMMEDIATE;", why)) return false;
    // 'tower' becomes 'claim:tower' in both tables, so the tree's counts stay right without being
    // recounted. Boards already under the prefix are left alone. The marker row goes in with the
    // move, so a restart finds both or neither.
    if (!holds("SELECT 1 FROM store_meta WHERE key = 'claims_split'") &&
        !run("UPDATE scores SET board = 'claim:' || board WHERE substr(board, 1, 6) <> 'claim:';"
             "UPDATE rank_tree SET board = 'claim:' || board WHERE substr(board, 1, 6) <> 'claim:';"
             "INSERT INTO store_meta VALUES('claims_split', '1');",
             why)) {
        std::string ignored;
        run("ROLLBACK;", ignored);
        return false;
    }
    return run("COMMIT;", why);
}

// A database from before the tree: its entries are counted in once, inside the write lock.
bool SqliteStore::buildRankTree(std::string& why) {
    if (holds("SELECT 1 FROM store_meta WHERE key = 'rank_tree'")) return true;
    if (!run("BEGIN IMMEDIATE;", why)) return false;
    sqlite3_stmt* built = nullptr;
    sqlite3_prepare_v2(db_, "SELECT 1 FROM store_meta WHERE key = 'rank_tree'", -1, &built, nullptr);
    bool done = built && sqlite3_step(built) == SQLITE_ROW;
    sqlite3_finalize(built);
    if (!done) {
        // Counts per place, then the tree made from them in one pass (each node hands its sum up).
        std::map<std::string, std::vector<int64_t>> trees;
        sqlite3_stmt* all = nullptr;
        sqlite3_prepare_v2(db_, "SELECT board, score FROM scores", -1, &all, nullptr);
        while (all && sqlite3_step(all) == SQLITE_ROW) {
            std::vector<int64_t>& tree = trees[columnText(all, 0)];
            if (tree.empty()) tree.resize(ranktree::kSize + 1);
            tree[ranktree::place(std::clamp(sqlite3_column_int(all, 1), kMinScore, kMaxScore))] += 1;
        }
        sqlite3_finalize(all);
        try {
            for (auto& [board, tree] : trees) {
                for (int64_t i = 1; i <= ranktree::kSize; ++i) {
                    // i & -i is the lowest set bit of i, so node 6 passes its sum to 8 (6 + 2),
                    // and so does node 4 (4 + 4). Because i goes upward, a node has received all
                    // its lower parts before it passes its own sum on.
                    int64_t up = i + (i & -i);
                    if (up <= ranktree::kSize) tree[up] += tree[i];
                    // Empty nodes get no row; save() takes a missing row as 0.
                    if (tree[i] == 0) continue;
                    Reset r{addToNode_};
                    bindText(addToNode_, 1, board);
                    sqlite3_bind_int64(addToNode_, 2, i);
                    sqlite3_bind_int64(addToNode_, 3, tree[i]);
                    if (sqlite3_step(addToNode_) != SQLITE_DONE) fail("counting the board in");
                }
            }
        } catch (const StoreError& e) {
            why = e.what();
            std::string ignored;
            run("ROLLBACK;", ignored);
            return false;
        }
        // Marks the tree as built in the same transaction, even when there were no entries.
        // Without the marker the next start would count every entry in a second time.
        if (!run("INSERT INTO store_meta VALUES('rank_tree', '1');", why)) {
            std::string ignored;
            run("ROLLBACK;", ignored);
            return false;
        }
    }
    return run("COMMIT;", why);
}

// BEGIN IMMEDIATE takes the write lock before the first read, so what a method reads cannot be
// changed by another process before it writes. The wait for that lock is bounded by the busy
// timeout of 5000 ms.
SqliteStore::Transaction::Transaction(SqliteStore& store) : store_(store) {
    Reset r{store_.begin_};
    if (sqlite3_step(store_.begin_) != SQLITE_DONE) store_.fail("starting a save failed");
}

// Runs on early returns and exceptions alike, and ignores its result because a destructor must not
// throw during unwinding. Methods declare the Transaction after the lock, so the rollback happens
// with mutex_ still held.
SqliteStore::Transaction::~Transaction() {
    if (done_) return;
    Reset r{store_.rollback_};
    sqlite3_step(store_.rollback_);
}

void SqliteStore::Transaction::commit() {
    Reset r{store_.commit_};
    if (sqlite3_step(store_.commit_) != SQLITE_DONE) store_.fail("keeping a save failed");
    // Set only after success, so a commit that failed is rolled back by the destructor.
    done_ = true;
}

// Prepares each distinct text once and keeps it until the store closes, so varying values belong
// in the parameters, not in the text. The caller must hold mutex_. A text that fails loses its
// slot in plain_, so the next call tries it again.
sqlite3_stmt* SqliteStore::statement(const std::string& text) {
    sqlite3_stmt*& s = plain_[text];
    if (s) return s;
    // A statement that cannot be prepared fails its request; the store stays open for the rest.
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        s = nullptr;
        plain_.erase(text);
        fail("preparing a statement failed");
    }
    prepared_.push_back(s);
    return s;
}

// Every parameter is bound as text and every value comes back as text, with NULL as nullopt. A
// statement that needs a number must cast it or rely on a column's affinity.
std::vector<SqlRow> SqliteStore::sql(const std::string& text, const std::vector<std::string>& params, const char*) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = statement(text);
    Reset r{s};
    for (size_t i = 0; i < params.size(); ++i) bindText(s, static_cast<int>(i + 1), params[i]);
    std::vector<SqlRow> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        SqlRow row;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            row.push_back(sqlite3_column_type(s, c) == SQLITE_NULL ? std::nullopt : std::optional(columnText(s, c)));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) fail("a statement failed");
    return rows;
}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* s : prepared_) sqlite3_finalize(s);
    sqlite3_close(db_);
}

// For the constructor only: a failure here closes the whole store, whereas statement() fails just
// the one call.
sqlite3_stmt* SqliteStore::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        for (sqlite3_stmt* done : prepared_) sqlite3_finalize(done);
        prepared_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot prepare a statement: " + why);
    }
    prepared_.push_back(s);
    return s;
}

// sqlite3_errmsg describes the connection's latest call, so this belongs directly after the
// failure, before another use of db_.
void SqliteStore::fail(const char* what) { throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_)); }

// Called inside save()'s transaction, so two writers cannot draw the same number. It looks over
// all boards, and an empty table gives 1.
int64_t SqliteStore::nextReached() {
    Reset r{nextReached_};
    if (sqlite3_step(nextReached_) != SQLITE_ROW) fail("numbering a best failed");
    return sqlite3_column_int64(nextReached_, 0);
}

// Place 0 stands for outside the tree: save() passes it as from for a new entry, and renameEntries
// as to for a dropped one. This must run in the transaction that changes the scores row, or the
// counts and the rows drift apart.
void SqliteStore::moveInTree(const std::string& board, int64_t from, int64_t to) {
    for (const auto& [node, delta] : ranktree::moveDeltas(from, to)) {
        Reset r{addToNode_};
        bindText(addToNode_, 1, board);
        sqlite3_bind_int64(addToNode_, 2, node);
        sqlite3_bind_int64(addToNode_, 3, delta);
        if (sqlite3_step(addToNode_) != SQLITE_DONE) fail("ranking a saved score failed");
    }
}

// Looks up the name's best, writes only a higher score, and then ranks the best that stands. The
// rank is the number of higher scores, plus the equal scores that came first, plus one: with 3
// higher and 2 earlier ties it is 3 + 2 + 1 = 6. A lower score changes nothing and gets the rank
// of the old best.
SaveResult SqliteStore::save(const std::string& board, const std::string& name, int32_t score) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    SaveResult result;
    int64_t reached = 0;
    bool known = false;
    {
        Reset r{entry_};
        bindText(entry_, 1, board);
        bindText(entry_, 2, name);
        int rc = sqlite3_step(entry_);
        if (rc == SQLITE_ROW) {
            known = true;
            result.entry = {sqlite3_column_int(entry_, 0), name, sqlite3_column_int(entry_, 1)};
            reached = sqlite3_column_int64(entry_, 2);
        } else if (rc != SQLITE_DONE) {
            fail("reading a saved score failed");
        }
    }
    // An equal score is not a new best: writing it would give the entry a fresh reached and put it
    // behind the others at that height.
    if (!known || score > result.entry.score) {
        int64_t from = known ? ranktree::place(result.entry.score) : 0;
        reached = nextReached();
        sqlite3_stmt* write = known ? raiseEntry_ : insertEntry_;
        Reset r{write};
        if (known) {
            sqlite3_bind_int(write, 1, result.entry.id);
        } else {
            bindText(write, 1, board);
            bindText(write, 4, name);
        }
        sqlite3_bind_int(write, known ? 2 : 3, score);
        sqlite3_bind_int64(write, known ? 3 : 2, reached);
        if (sqlite3_step(write) != SQLITE_DONE) fail("saving a score failed");
        if (!known) result.entry = {static_cast<int32_t>(sqlite3_last_insert_rowid(db_)), name, score};
        result.entry.score = score;
        result.improved = true;
        if (from != ranktree::place(score)) moveInTree(board, from, ranktree::place(score));
    }
    int64_t ahead = 0;
    // Better scores have lower places, so the sum over the places before this one counts the
    // entries above it. prefixNodes names the nodes that make up that sum.
    ranktree::prefixNodes(ranktree::place(result.entry.score) - 1, [&](int64_t node) {
        Reset r{node_};
        bindText(node_, 1, board);
        sqlite3_bind_int64(node_, 2, node);
        int rc = sqlite3_step(node_);
        if (rc == SQLITE_ROW)
            ahead += sqlite3_column_int64(node_, 0);
        else if (rc != SQLITE_DONE)
            fail("ranking a saved score failed");
    });
    {
        Reset r{tiesAhead_};
        bindText(tiesAhead_, 1, board);
        sqlite3_bind_int(tiesAhead_, 2, result.entry.score);
        sqlite3_bind_int64(tiesAhead_, 3, reached);
        if (sqlite3_step(tiesAhead_) != SQLITE_ROW) fail("ranking a saved score failed");
        ahead += sqlite3_column_int64(tiesAhead_, 0);
    }
    result.rank = ahead + 1;
    transaction.commit();
    return result;
}

std::vector<ScoreEntry> SqliteStore::top(const std::string& board, int limit) {
    std::lock_guard lock(mutex_);
    Reset r{top_};
    bindText(top_, 1, board);
    sqlite3_bind_int(top_, 2, limit);
    std::vector<ScoreEntry> out;
    int rc;
    while ((rc = sqlite3_step(top_)) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(top_, 0), columnText(top_, 1), sqlite3_column_int(top_, 2)});
    if (rc != SQLITE_DONE) fail("reading the board failed");
    return out;
}

// The size check, the insert and the new sum share one transaction, so two uploads cannot both
// take the last room. Leaving early with NoRoom or IdTaken rolls back and leaves the sum as it
// was.
ScoreStore::Kept SqliteStore::addReplay(const SharedReplay& replay, uint64_t maxStoredBytes) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    {
        Reset r{replayBytes_};
        if (sqlite3_step(replayBytes_) != SQLITE_ROW) fail("measuring the shared replays failed");
        // Filling the room exactly is allowed: with 1000 bytes kept and a limit of 1500, a body of
        // 500 passes and one of 501 does not.
        if (static_cast<uint64_t>(sqlite3_column_int64(replayBytes_, 0)) + replay.body.size() > maxStoredBytes)
            return Kept::NoRoom;
    }
    {
        Reset r{addReplay_};
        bindText(addReplay_, 1, replay.id);
        bindText(addReplay_, 2, replay.ownerHash);
        bindText(addReplay_, 3, replay.player);
        bindText(addReplay_, 4, replay.body);
        bindText(addReplay_, 5, replay.name);
        sqlite3_bind_int(addReplay_, 6, replay.height);
        sqlite3_bind_int64(addReplay_, 7, replay.sharedAt);
        if (sqlite3_step(addReplay_) != SQLITE_DONE) fail("keeping a shared replay failed");
        if (sqlite3_changes(db_) == 0) return Kept::IdTaken;
    }
    Reset r{addReplayBytes_};
    // Bytes, not characters, as in kReplayBytesInit and kExpiredReplays; mixed units would let the
    // sum drift.
    sqlite3_bind_int64(addReplayBytes_, 1, static_cast<int64_t>(replay.body.size()));
    if (sqlite3_step(addReplayBytes_) != SQLITE_DONE) fail("keeping a shared replay failed");
    transaction.commit();
    return Kept::Yes;
}

// Collects the expired ids first and deletes afterwards, so the query is not walking tables that
// change under it. A replay shared exactly at sharedBefore stays. An expired one takes its opens
// along, delivered or not.
int64_t SqliteStore::expireReplays(int64_t sharedBefore) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    std::vector<std::pair<std::string, int64_t>> gone;
    {
        sqlite3_stmt* expired = statement(kExpiredReplays);
        Reset r{expired};
        sqlite3_bind_int64(expired, 1, sharedBefore);
        int rc;
        while ((rc = sqlite3_step(expired)) == SQLITE_ROW)
            gone.emplace_back(columnText(expired, 0), sqlite3_column_int64(expired, 1));
        if (rc != SQLITE_DONE) fail("finding the expired shared replays failed");
    }
    int64_t bytes = 0;
    for (const auto& [id, size] : gone) {
        for (const char* drop : {"DELETE FROM replay_opens WHERE replay = ?1", "DELETE FROM shared_replays WHERE id = ?1"}) {
            sqlite3_stmt* d = statement(drop);
            Reset r{d};
            bindText(d, 1, id);
            if (sqlite3_step(d) != SQLITE_DONE) fail("dropping an expired shared replay failed");
        }
        bytes += size;
    }
    Reset r{addReplayBytes_};
    sqlite3_bind_int64(addReplayBytes_, 1, -bytes);
    if (sqlite3_step(addReplayBytes_) != SQLITE_DONE) fail("dropping an expired shared replay failed");
    transaction.commit();
    return static_cast<int64_t>(gone.size());
}

// On each shown board the better of the two names' entries survives under the new name: the higher
// score, or the smaller reached at the same height. If from has 300 and to has 250, the row of to
// is dropped and the row of from renamed. Claims are left under the old name.
void SqliteStore::renameEntries(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    struct Entry {
        int64_t id = 0, score = 0, reached = 0;
        std::string board;
    };
    // Copied out first, since the loop below deletes and renames rows in the table this list is
    // read from.
    std::vector<Entry> moving;
    {
        sqlite3_stmt* s =
            statement("SELECT id, board, score, reached FROM scores WHERE name = ?1 AND substr(board, 1, 6) <> 'claim:'");
        Reset r{s};
        bindText(s, 1, from);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            moving.push_back(
                {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3), columnText(s, 1)});
        if (rc != SQLITE_DONE) fail("reading a name's entries failed");
    }
    auto drop = [&](const std::string& board, int64_t id, int64_t score) {
        sqlite3_stmt* d = statement("DELETE FROM scores WHERE id = ?1");
        Reset r{d};
        sqlite3_bind_int64(d, 1, id);
        if (sqlite3_step(d) != SQLITE_DONE) fail("renaming an entry failed");
        moveInTree(board, ranktree::place(static_cast<int32_t>(score)), 0);
    };
    for (const Entry& e : moving) {
        std::optional<Entry> there;
        {
            sqlite3_stmt* s = statement("SELECT id, score, reached FROM scores WHERE board = ?1 AND name = ?2");
            Reset r{s};
            bindText(s, 1, e.board);
            bindText(s, 2, to);
            if (sqlite3_step(s) == SQLITE_ROW)
                there = Entry{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2), e.board};
        }
        if (there && (there->score > e.score || (there->score == e.score && there->reached < e.reached))) {
            drop(e.board, e.id, e.score);
            continue;
        }
        // Must precede the rename, as UNIQUE(board, name) refuses two rows with the same name on
        // one board.
        if (there) drop(e.board, there->id, there->score);
        // Score and reached stay as they are, so the entry keeps its place and the tree needs no
        // change.
        sqlite3_stmt* u = statement("UPDATE scores SET name = ?2 WHERE id = ?1");
        Reset r{u};
        sqlite3_bind_int64(u, 1, e.id);
        bindText(u, 2, to);
        if (sqlite3_step(u) != SQLITE_DONE) fail("renaming an entry failed");
    }
    transaction.commit();
}

std::optional<uint64_t> SqliteStore::freeDiskBytes() {
    struct statvfs disk {};
    // Needs no lock, as it reads only folder_. f_bavail counts the blocks open to ordinary users
    // in units of f_frsize: 1000 blocks of 4096 bytes give 4,096,000.
    if (statvfs(folder_.c_str(), &disk) != 0) return std::nullopt;
    return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
}

std::optional<std::string> SqliteStore::replay(const std::string& id) {
    std::lock_guard lock(mutex_);
    Reset r{replay_};
    bindText(replay_, 1, id);
    int rc = sqlite3_step(replay_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail("reading a shared replay failed");
    return columnText(replay_, 0);
}

// nullopt means there is no such replay, false an open that does not count (the sharer's own, or
// one seen before), and true a new one.
std::optional<bool> SqliteStore::addOpen(const std::string& id, const std::string& receiver, const std::string& receiverHash,
                                         bool firstLaunch) {
    std::lock_guard lock(mutex_);
    {
        Reset r{replayPlayer_};
        bindText(replayPlayer_, 1, id);
        int rc = sqlite3_step(replayPlayer_);
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) fail("reading a shared replay failed");
        // A sharer watching their own run.
        if (columnText(replayPlayer_, 0) == receiver || columnText(replayPlayer_, 1) == receiverHash) return false;
    }
    Reset r{addOpen_};
    bindText(addOpen_, 1, id);
    bindText(addOpen_, 2, receiver);
    sqlite3_bind_int(addOpen_, 3, firstLaunch ? 1 : 0);
    bindText(addOpen_, 4, receiverHash);
    if (sqlite3_step(addOpen_) != SQLITE_DONE) fail("counting an open failed");
    // INSERT OR IGNORE succeeds even when a unique rule drops the row, so the number of changed
    // rows tells a new open from a repeated one.
    return sqlite3_changes(db_) > 0;
}

// The statement that returns the opens also marks them as delivered, so a further call gets the
// ones after them.
std::vector<ReplayOpen> SqliteStore::takeNews(const std::string& ownerHash, int limit) {
    std::lock_guard lock(mutex_);
    Reset r{takeNews_};
    bindText(takeNews_, 1, ownerHash);
    sqlite3_bind_int(takeNews_, 2, limit);
    std::vector<ReplayOpen> out;
    int rc;
    while ((rc = sqlite3_step(takeNews_)) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(takeNews_, 0), columnText(takeNews_, 1), sqlite3_column_int(takeNews_, 2) != 0});
    if (rc != SQLITE_DONE) fail("reading the share news failed");
    // SQLite promises no order for RETURNING rows, whatever the inner ORDER BY says; sorting by
    // seq restores the order in which the opens came.
    std::sort(out.begin(), out.end(), [](const ReplayOpen& a, const ReplayOpen& b) { return a.seq < b.seq; });
    return out;
}

}  // namespace vss
