/*
 * Adds four groups of routes to one router over a shared store, after the run tables have been
 * prepared.
 */
#include "server/ServerRoutes.h"

#include "server/DailyApi.h"
#include "server/ReplayApi.h"
#include "server/Runs.h"
#include "server/ScoreApi.h"

namespace vss {

void addServerRoutes(Router& router, ScoreStore& store, const ServerSettings& settings, std::function<int64_t()> now) {
    prepareRunTables(store);
    addScoreRoutes(router, store);
    addReplayRoutes(router, store, settings);
    addRunRoutes(router, store, settings);
    addDailyRoutes(router, store, std::move(now));
}

}  // namespace vss
