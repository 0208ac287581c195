#pragma once
#include "server/Router.h"
#include "server/ScoreStore.h"

namespace vss {

// The game's two addresses:
//   GET /vaultspire-php/public/scores/{name}/{score}   keep the player's best; reply with the entry
//   GET /vaultspire-php/public/scores?limit=N          the best N (1..100, default 10), best first
// Both take an optional "board=ID" (a game mode's board); without it they mean the tower's.
void addScoreRoutes(Router& router, ScoreStore& store);

}  // namespace vss
