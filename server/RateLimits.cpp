/*
 * Caps how often one party may do a thing by keeping a row per event in rate_events and counting
 * the rows inside a time window. A handler calls overLimit before the work it guards and passes
 * any wait it returns to tooMany. forgetRateEvents deletes rows too old to count.
 */
#include "server/RateLimits.h"

#include <algorithm>
#include <chrono>

namespace vss {

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<int64_t> overLimit(ScoreStore& store, const std::string& kind, const std::string& who, int64_t limit,
                                 int64_t window) {
    int64_t t = unixNow();
    const std::string since = std::to_string(t - window);
    // Counted and written in one statement: the common case costs one write.
    if (!store
             .sql("INSERT INTO rate_events(kind, who, at) SELECT ?1, ?2, CAST(?3 AS BIGINT) WHERE (SELECT COUNT(*)"
                  " FROM rate_events WHERE kind = ?1 AND who = ?2 AND at > CAST(?4 AS BIGINT)) < CAST(?5 AS BIGINT) RETURNING at",
                  {kind, who, std::to_string(t), since, std::to_string(limit)})
             .empty())
        return std::nullopt;
    std::vector<SqlRow> oldest =
        store.sql("SELECT MIN(at) FROM rate_events WHERE kind = ?1 AND who = ?2 AND at > CAST(?3 AS BIGINT)", {kind, who, since});
    // MIN over no rows still gives one row holding NULL, as with a limit of 0; the wait is then
    // the whole window.
    int64_t first = !oldest.empty() && oldest[0][0] ? std::stoll(*oldest[0][0]) : t;
    // The oldest counted event leaves the window first: one 3000 s old in a window of 3600 s gives
    // 600.
    return std::max<int64_t>(1, first + window - t);
}

int64_t forgetRateEvents(ScoreStore& store, int64_t now) {
    return static_cast<int64_t>(
        store
            .sql("DELETE FROM rate_events WHERE at <= CAST(?1 AS BIGINT) RETURNING 1", {std::to_string(now - kLongestRateWindow)})
            .size());
}

Reply tooMany(int64_t retryAfter) {
    Reply r = errorReply(429, "too many requests: try again in " + std::to_string(retryAfter) + " s");
    r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return r;
}

}  // namespace vss
