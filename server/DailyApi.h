#pragma once
#include <cstdint>
#include <functional>

#include "server/Router.h"
#include "server/ScoreStore.h"

namespace vss {

// The daily climb's boards, one a day and mode (a plain board id, vs::daily::boardOf):
//   GET /vaultspire-php/public/daily/{day}?board=MODE&name=NAME&limit=N
//     day: YYYY-MM-DD or "today" (UTC); MODE the mode's board (default tower)
//   -> {"day","board","seed","over","top":[{id,name,score}],"you":{"rank","score"}|null,
//       "streak":N,"leader":{"name","score","run"}|null,
//       "yesterday":{"day","board","top":[...],"you":...|null}}
// The seed is the day's, by the rule the game uses; "over" is true for a day before today;
// "streak" counts the days in a row, up to today (or yesterday, while today is not played yet),
// that NAME holds an entry on the mode's daily board; "run" is the verified run that holds the
// top place, whose ghost is at .../runs/{run}/ghost.
//   GET /vaultspire-php/public/runs/{id}/ghost -> the verified run's ghost track (bytes), 404 else.
// `now` gives the time in seconds since 1970 (UTC).
void addDailyRoutes(Router& router, ScoreStore& store, std::function<int64_t()> now = {});

}  // namespace vss
