#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vss {

// One player's best, as the listing shows it.
struct ScoreEntry {
    int32_t id = 0;
    std::string name;
    int32_t score = 0;
};

// What a save did: the player's entry after it, where it ranks, and whether this score raised it.
struct SaveResult {
    ScoreEntry entry;
    int64_t rank = 0;  // 1 is the top of the board
    bool improved = false;
};

// One open of a shared replay by another install, as its sharer hears of it.
struct ReplayOpen {
    int64_t seq = 0;  // the order the opens came in
    std::string receiver;
    bool firstLaunch = false;  // the receiver's install was new: it came through this share
};

// A shared replay as the store keeps it.
struct SharedReplay {
    std::string id;
    std::string ownerHash;  // the hash of the sharer's secret
    std::string player;     // the player id inside the replay
    // The replay's player name and the height it reached: while that is a shown board's top
    // entry, the replay outlives its days.
    std::string name;
    int32_t height = 0;
    int64_t sharedAt = 0;  // unix seconds
    std::string body;
};

// One row of a plain query: each column as text, nullopt for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

// A store that cannot do its work (disk full, database gone): the request gets a 503.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the boards and the shared replays live. Each board (a game mode's id) keeps one entry per
// name holding its best score; ties rank the player who reached that score first above the
// others. Safe to call from several threads at once.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Keeps the higher of the name's stored best on this board and this score. Throws StoreError.
    virtual SaveResult save(const std::string& board, const std::string& name, int32_t score) = 0;
    // The board's best `limit` entries, best first. Throws StoreError.
    virtual std::vector<ScoreEntry> top(const std::string& board, int limit) = 0;

    // Keeps a shared replay under its new id, while all shared replays together stay within
    // `maxStoredBytes`. Throws StoreError.
    enum class Kept { Yes, IdTaken, NoRoom };
    virtual Kept addReplay(const SharedReplay& replay, uint64_t maxStoredBytes) = 0;
    // Free bytes on the disk that holds the store, where the server can know it (a SQLite file);
    // nullopt for a database elsewhere.
    virtual std::optional<uint64_t> freeDiskBytes() { return std::nullopt; }
    // The replay's text; nullopt for an unknown id. Throws StoreError.
    virtual std::optional<std::string> replay(const std::string& id) = 0;
    // Counts an open of the replay once per receiving install (`receiverHash`, the hash of its
    // secret; `receiver` is the player id its sharer hears of): true when this open was counted,
    // false when that install had opened it before or is the sharer's own; nullopt for an unknown id.
    virtual std::optional<bool> addOpen(const std::string& id, const std::string& receiver, const std::string& receiverHash,
                                        bool firstLaunch) = 0;
    // Drops the replays shared before `sharedBefore` (unix seconds), with their opens, unless the
    // run one holds is a shown board's top entry (its name there at its height, ranked first).
    // How many went. Throws StoreError.
    virtual int64_t expireReplays(int64_t sharedBefore) = 0;
    // Up to `limit` opens of the replays shared under this owner hash that were not handed out
    // yet, oldest first; each is handed out once only. Throws StoreError.
    virtual std::vector<ReplayOpen> takeNews(const std::string& ownerHash, int limit) = 0;

    // A player's rename: every entry under `from` on the shown boards becomes `to`'s; on a board
    // where `to` has an entry already, the better-ranked of the two stays. Throws StoreError.
    virtual void renameEntries(const std::string& from, const std::string& to) = 0;

    // A statement for the tables that need nothing of one store's own (runs, tickets, names):
    // parameters are ?1, ?2, ... in either store; the rows it returns. `postgresSql`, when given,
    // replaces `sql` on PostgreSQL (for what only it has, like SKIP LOCKED). Throws StoreError.
    virtual std::vector<SqlRow> sql(const std::string& sql, const std::vector<std::string>& params,
                                    const char* postgresSql = nullptr) = 0;
};

// "postgresql://..." or "postgres://..." opens a PostgreSQL database by that connection
// address; anything else is the path of a SQLite file (made when missing). Throws StoreError.
std::unique_ptr<ScoreStore> openStore(const std::string& db);
bool isPostgresAddress(const std::string& db);

}  // namespace vss
