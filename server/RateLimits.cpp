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
    std::vector<SqlRow> rows = store.sql("SELECT COUNT(*), MIN(at) FROM rate_events WHERE kind = ?1 AND who = ?2 AND at > ?3",
                                         {kind, who, std::to_string(t - window)});
    int64_t count = rows.empty() || !rows[0][0] ? 0 : std::stoll(*rows[0][0]);
    if (count >= limit) {
        int64_t oldest = rows[0][1] ? std::stoll(*rows[0][1]) : t;
        return std::max<int64_t>(1, oldest + window - t);
    }
    store.sql("INSERT INTO rate_events(kind, who, at) VALUES(?1, ?2, ?3)", {kind, who, std::to_string(t)});
    // Old events are of no use to any window: dropped as they pass.
    store.sql("DELETE FROM rate_events WHERE kind = ?1 AND who = ?2 AND at <= ?3", {kind, who, std::to_string(t - window)});
    return std::nullopt;
}

Reply tooMany(int64_t retryAfter) {
    Reply r = errorReply(429, "too many requests: try again in " + std::to_string(retryAfter) + " s");
    r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return r;
}

}  // namespace vss
