#pragma once
#include <cstdint>
#include <functional>

#include "server/Router.h"
#include "server/ScoreStore.h"
#include "server/ServerSettings.h"

namespace vss {

// Everything the server answers, over one store: the boards, shared replays, submitted runs,
// names and the daily boards. Makes the tables they need first (see prepareRunTables). `now`
// (seconds since 1970) is the daily boards' clock, the system's by default. Throws StoreError.
void addServerRoutes(Router& router, ScoreStore& store, const ServerSettings& settings = {}, std::function<int64_t()> now = {});

}  // namespace vss
