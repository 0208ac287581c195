/*
 * Chooses the score store by prefix: a PostgreSQL URL opens PostgresStore, other text goes to
 * SqliteStore.
 */
#include "server/PostgresStore.h"
#include "server/ScoreStore.h"
#include "server/SqliteStore.h"

namespace vss {

std::unique_ptr<ScoreStore> openStore(const std::string& db) {
    if (db.starts_with("postgresql://") || db.starts_with("postgres://")) return std::make_unique<PostgresStore>(db);
    return std::make_unique<SqliteStore>(db);
}

}  // namespace vss
