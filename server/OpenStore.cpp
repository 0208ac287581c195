/*
 * Picks the score store by the address's prefix alone: a PostgreSQL scheme opens `PostgresStore`,
 * and any other text goes unchanged to `SqliteStore`.
 */
#include "server/PostgresStore.h"
#include "server/ScoreStore.h"
#include "server/SqliteStore.h"

namespace vss {

bool isPostgresAddress(const std::string& db) { return db.starts_with("postgresql://") || db.starts_with("postgres://"); }

std::unique_ptr<ScoreStore> openStore(const std::string& db) {
    if (isPostgresAddress(db)) return std::make_unique<PostgresStore>(db);
    return std::make_unique<SqliteStore>(db);
}

}  // namespace vss
