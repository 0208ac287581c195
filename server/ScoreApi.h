#pragma once
#include "server/Router.h"
#include "server/ScoreStore.h"

namespace vss {

// The game's two addresses:
//   GET /vaultspire-php/public/scores/{name}/{score}   keep the player's claimed best; reply with its entry
//   GET /vaultspire-php/public/scores?limit=N          the best N (1..100, default 10), best first
// Both take an optional "board=ID" (a game mode's board); without it they mean the tower's. A
// claim is only a name and a number: it is kept and ranked among the board's claims (claimsBoard),
// and never reaches the board the listing shows, which holds verified runs only (Runs.h).
void addScoreRoutes(Router& router, ScoreStore& store);

}  // namespace vss
