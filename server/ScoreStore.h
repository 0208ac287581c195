#pragma once
#include <cstdint>
#include <memory>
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

// A store that cannot do its work (disk full, database gone): the request gets a 503.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the board lives. One entry per name holding its best score; ties rank the player who
// reached that score first above the others. Safe to call from several threads at once.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Keeps the higher of the stored best and this score. Throws StoreError.
    virtual SaveResult save(const std::string& name, int32_t score) = 0;
    // The best `limit` entries, best first. Throws StoreError.
    virtual std::vector<ScoreEntry> top(int limit) = 0;
};

// "postgresql://..." or "postgres://..." opens a PostgreSQL database by that connection
// address; anything else is the path of a SQLite file (made when missing). Throws StoreError.
std::unique_ptr<ScoreStore> openStore(const std::string& db);

}  // namespace vss
