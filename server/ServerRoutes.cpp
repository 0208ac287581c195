#include "server/ServerRoutes.h"

#include "server/ReplayApi.h"
#include "server/Runs.h"
#include "server/ScoreApi.h"

namespace vss {

void addServerRoutes(Router& router, ScoreStore& store, const ServerSettings& settings) {
    prepareRunTables(store);
    addScoreRoutes(router, store);
    addReplayRoutes(router, store, settings);
    addRunRoutes(router, store, settings);
}

}  // namespace vss
