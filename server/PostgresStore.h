#pragma once
#include <mutex>
#include <string>

#include "server/ScoreStore.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace vss {

// The board in a PostgreSQL database, for many server processes in front of one database: each
// save is one statement, so processes need nothing from each other.
class PostgresStore : public ScoreStore {
public:
    // A libpq connection address ("postgresql://user@host:port/db?..."); throws StoreError.
    explicit PostgresStore(const std::string& address);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    SaveResult save(const std::string& board, const std::string& name, int32_t score) override;
    std::vector<ScoreEntry> top(const std::string& board, int limit) override;
    Kept addReplay(const SharedReplay& replay, uint64_t maxStoredBytes) override;
    std::optional<std::string> replay(const std::string& id) override;
    std::optional<bool> addOpen(const std::string& id, const std::string& receiver, const std::string& receiverHash,
                                bool firstLaunch) override;
    int64_t expireReplays(int64_t sharedBefore) override;
    void renameEntries(const std::string& from, const std::string& to) override;
    std::vector<ReplayOpen> takeNews(const std::string& ownerHash, int limit) override;
    std::vector<SqlRow> sql(const std::string& sql, const std::vector<std::string>& params, const char* postgresSql) override;

private:
    void connect();
    void setUp();  // the schema and the prepared statements, in one transaction
    void ensureConnected();
    // Runs a prepared statement, reconnecting once when the connection turns out to be gone.
    PGresult* execute(const char* statement, int count, const char* const* values);
    PGconn* conn_ = nullptr;
    bool deadlocked_ = false;  // the last setup step lost a deadlock: worth another try
    std::string address_;      // holds any password: never logged
    std::mutex mutex_;         // one connection per process: one request at a time on it
};

}  // namespace vss
