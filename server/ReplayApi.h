#pragma once
#include <cstdint>

#include "server/Router.h"
#include "server/ScoreStore.h"
#include "server/ServerSettings.h"

namespace vss {

// Shared replays, by address:
//   POST /vaultspire-php/public/replays              {"secret": S, "replay": {...}} -> 201 {"id": ID}
//   GET  /vaultspire-php/public/replays/{id}         the replay as it was shared
//   POST /vaultspire-php/public/replays/{id}/opens   {"receiver": ID, "firstLaunch": B, "secret": S} -> {"counted": B}
//   POST /vaultspire-php/public/shares/news          {"secret": S} -> {"opens": [{"receiver","firstLaunch"}]}
// The player id inside a replay is public, so the news of a sharer is read with the secret its
// uploads carried; the store keeps only the secret's hash.
// A replay is kept only while the store stays within `settings`' room for replays and the disk
// keeps its reserve for score saves: past either the upload gets 507, and saves go on. Shares and
// opens have rate limits (429 with Retry-After); the tables they count in are prepareRunTables'.
void addReplayRoutes(Router& router, ScoreStore& store, ServerSettings settings = {});

// Drops the replays shared more than `sharedReplayDays` before `now` (unix seconds), but for those
// whose run is a shown board's top entry; how many went. Throws StoreError.
int64_t expireSharedReplays(ScoreStore& store, const ServerSettings& settings, int64_t now);

}  // namespace vss
