#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/ScoreStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vss {

// The board in one SQLite file: the whole server on one machine, nothing else to run.
class SqliteStore : public ScoreStore {
public:
    explicit SqliteStore(const std::string& file);  // throws StoreError
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    SaveResult save(const std::string& board, const std::string& name, int32_t score) override;
    std::vector<ScoreEntry> top(const std::string& board, int limit) override;
    Kept addReplay(const SharedReplay& replay, uint64_t maxStoredBytes) override;
    std::optional<uint64_t> freeDiskBytes() override;
    std::optional<std::string> replay(const std::string& id) override;
    std::optional<bool> addOpen(const std::string& id, const std::string& receiver, const std::string& receiverHash,
                                bool firstLaunch) override;
    int64_t expireReplays(int64_t sharedBefore) override;
    void renameEntries(const std::string& from, const std::string& to) override;
    std::vector<ReplayOpen> takeNews(const std::string& ownerHash, int limit) override;
    std::vector<SqlRow> sql(const std::string& sql, const std::vector<std::string>& params, const char* postgresSql) override;

private:
    sqlite3_stmt* prepare(const char* sql);
    bool run(const char* sql, std::string& why);
    // Gives a scores table from before boards its board column, in place.
    bool addBoards(std::string& why);
    bool addLaterColumns(std::string& why);
    bool holds(const std::string& query);
    // A statement by its text, prepared at its first use (call with the mutex held).
    sqlite3_stmt* statement(const std::string& text);
    [[noreturn]] void fail(const char* what);

    sqlite3* db_ = nullptr;
    std::string folder_;  // where the file is, for its disk's free room
    // A write transaction that rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(SqliteStore& store);
        ~Transaction();
        void commit();

    private:
        SqliteStore& store_;
        bool done_ = false;
    };
    bool buildRankTree(std::string& why);
    bool splitClaims(std::string& why);
    int64_t nextReached();
    // Moves one entry in the board's rank tree from place `from` (0: new) to place `to`.
    void moveInTree(const std::string& board, int64_t from, int64_t to);

    sqlite3_stmt* nextReached_ = nullptr;
    sqlite3_stmt* insertEntry_ = nullptr;
    sqlite3_stmt* raiseEntry_ = nullptr;
    sqlite3_stmt* entry_ = nullptr;
    sqlite3_stmt* addToNode_ = nullptr;
    sqlite3_stmt* node_ = nullptr;
    sqlite3_stmt* tiesAhead_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* top_ = nullptr;
    sqlite3_stmt* addReplay_ = nullptr;
    sqlite3_stmt* replayBytes_ = nullptr;
    sqlite3_stmt* addReplayBytes_ = nullptr;
    sqlite3_stmt* replay_ = nullptr;
    sqlite3_stmt* replayPlayer_ = nullptr;
    sqlite3_stmt* addOpen_ = nullptr;
    sqlite3_stmt* takeNews_ = nullptr;
    std::vector<sqlite3_stmt*> prepared_;         // every statement above, for the clean-up
    std::map<std::string, sqlite3_stmt*> plain_;  // sql()'s statements, prepared once each
    std::mutex mutex_;                            // one connection, one statement set: one request at a time
};

}  // namespace vss
