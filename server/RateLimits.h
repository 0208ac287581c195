#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "server/Router.h"
#include "server/ScoreStore.h"

namespace vss {

// Seconds since 1970, the clock every row's time is in.
int64_t unixNow();

// Counts one more `kind` (runs, shares, name claims, opens) by `who` ("install:HASH" or
// "address:IP") unless the last `window` seconds hold `limit` already; then the seconds until one
// more is allowed. Windows are at most kLongestRateWindow. Throws StoreError.
std::optional<int64_t> overLimit(ScoreStore& store, const std::string& kind, const std::string& who, int64_t limit,
                                 int64_t window);

// The longest window any limit counts over (a day, the name claims'): older events count for none.
inline constexpr int64_t kLongestRateWindow = 86'400;
// Drops the events no window counts any more; how many. Throws StoreError.
int64_t forgetRateEvents(ScoreStore& store, int64_t now);

// 429 with Retry-After and a one-line error.
Reply tooMany(int64_t retryAfter);

}  // namespace vss
