#pragma once
#include "server/Router.h"
#include "server/ScoreStore.h"
#include "server/ServerSettings.h"

namespace vss {

// Everything the server answers, over one store: the boards, shared replays, submitted runs and
// names. Makes the tables they need first (see prepareRunTables). Throws StoreError.
void addServerRoutes(Router& router, ScoreStore& store, const ServerSettings& settings = {});

}  // namespace vss
