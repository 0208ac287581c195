/*
 * Adds two GET routes to the router: one answers with a day's board, the other with a verified
 * run's ghost track. The daily route checks its whole query before it touches the store, then
 * gathers the top list, the name's place and streak, the leader and the day before into one JSON
 * reply. Those are separate store calls, so a score saved in between can show in one part and not
 * in another. The handlers hold the store by reference, so it must outlive the router; no state is
 * kept between requests.
 */
#include "server/DailyApi.h"

#include <chrono>
#include <iostream>
#include <set>

#include <nlohmann/json.hpp>

#include "protocol/DailySeed.h"
#include "protocol/Wire.h"
#include "server/Runs.h"
#include "server/ScoreRules.h"

namespace vss {

namespace {

using nlohmann::json;
namespace daily = vs::daily;

// The day before shows this many rows whatever `limit` the request gives.
constexpr int kYesterdayRows = 3;
constexpr int kMaxStreakDays = 3660;  // ten years of days: past that the count stops

// Invalid UTF-8 in a string is replaced rather than thrown on, so one bad name can't fail the
// whole reply.
std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

json entries(const std::vector<ScoreEntry>& list) {
    // Starting from an explicit array makes an empty board come out as [] and not null.
    json out = json::array();
    for (const ScoreEntry& e : list) out.push_back({{"id", e.id}, {"name", e.name}, {"score", e.score}});
    return out;
}

// The name's place on a board, counted as the boards count it: higher first, then who reached it first.
json placeOf(ScoreStore& store, const std::string& board, const std::string& name) {
    // Without an entry on the board the place is null, which the reply passes on as "you".
    std::vector<SqlRow> mine = store.sql("SELECT score, reached FROM scores WHERE board = ?1 AND name = ?2", {board, name});
    if (mine.empty() || !mine[0][0] || !mine[0][1]) return nullptr;
    // Parameters are bound as text, so the casts are needed to compare them as numbers. With a
    // score of 500 reached at 7, two higher scores and another 500 reached at 3, three entries are
    // ahead and the rank is 4.
    std::vector<SqlRow> ahead = store.sql(
        "SELECT COUNT(*) FROM scores WHERE board = ?1 AND (score > CAST(?2 AS BIGINT) OR "
        "(score = CAST(?2 AS BIGINT) AND reached < CAST(?3 AS BIGINT)))",
        {board, *mine[0][0], *mine[0][1]});
    int64_t rank = 1 + (ahead.empty() || !ahead[0][0] ? 0 : std::stoll(*ahead[0][0]));
    return {{"rank", rank}, {"score", std::stoll(*mine[0][0])}};
}

// Days in a row, back from today (or from yesterday while today is not played yet), on which
// the name holds an entry on the mode's daily board.
int streakOf(ScoreStore& store, const std::string& mode, const std::string& name, daily::Day today) {
    // A daily board's id ends in a date of 10 characters; without it "shaft-daily-2025-03-01"
    // leaves "shaft-daily-", the part all the mode's daily boards share.
    const std::string prefix = daily::boardOf(mode, today).substr(0, daily::boardOf(mode, today).size() - 10);
    std::set<int32_t> played;
    // The prefix is compared with `substr` and not LIKE, where a '_' in a board id would match any
    // character.
    for (const SqlRow& row : store.sql("SELECT board FROM scores WHERE name = ?1 AND substr(board, 1, CAST(?3 AS INTEGER)) = ?2",
                                       {name, prefix, std::to_string(prefix.size())})) {
        if (!row[0]) continue;
        std::optional<daily::DailyBoard> b = daily::parseBoard(*row[0]);
        // The prefix alone doesn't prove a daily board, so the id is parsed as well. Days after
        // today are left out.
        if (b && b->modeBoard == mode && b->day <= today) played.insert(b->day.number);
    }
    // If today is day 20148 and unplayed, with 20147 and 20146 played and 20145 not, counting
    // starts at 20147 and gives 2. With neither today nor yesterday played the streak is 0.
    int32_t day = played.count(today.number) ? today.number : today.number - 1;
    int streak = 0;
    while (streak < kMaxStreakDays && played.count(day - streak)) ++streak;
    return streak;
}

// The verified run that holds the board's top place: the first one to reach that height.
json leaderOf(ScoreStore& store, const std::string& board, const std::vector<ScoreEntry>& top) {
    if (top.empty()) return nullptr;
    // "run" stays null unless a verified run matches the top entry's board, name and height.
    json leader = {{"name", top[0].name}, {"score", top[0].score}, {"run", nullptr}};
    // This query has its own catch, so a failure here costs only the run's id and not the whole
    // reply.
    try {
        std::vector<SqlRow> run = store.sql(
            "SELECT id FROM runs WHERE board = ?1 AND status = 'verified' AND height = CAST(?2 AS BIGINT) AND name = ?3 "
            "ORDER BY submitted_at, id LIMIT 1",
            {board, std::to_string(top[0].score), top[0].name});
        if (!run.empty() && run[0][0]) leader["run"] = *run[0][0];
    } catch (const StoreError& e) {
        std::cerr << "store: " << e.what() << std::endl;  // the board stands without its ghost
    }
    return leader;
}

}  // namespace

void addDailyRoutes(Router& router, ScoreStore& store, std::function<int64_t()> now) {
    // An empty function tests false, so leaving out the clock means the system's.
    if (!now) now = systemNow;
    router.add("GET", std::string(vs::wire::kDailyPath) + "/{day}", [&store, now](const RouteRequest& r) {
        // The clock is read once for each request, so "today", "over" and the streak agree even if
        // midnight passes meanwhile.
        daily::Day today = daily::dayOf(now());
        const std::string& dayText = r.params.at("day");
        std::optional<daily::Day> day = dayText == "today" ? std::optional<daily::Day>(today) : daily::parseDay(dayText);
        if (!day) return errorReply(400, "day must be a date YYYY-MM-DD or today");
        std::optional<std::string> mode = parseBoard(r.queryValue("board"));
        // A board that is itself a daily one is refused as a mode, since `boardOf` would put a
        // second date behind the first.
        if (!mode || daily::parseBoard(*mode))
            return errorReply(400, "board must be a mode's board: 1 to " + std::to_string(kMaxBoardLength) +
                                       " characters of a-z, 0-9, '_' and '-'");
        if (mode->size() > kMaxBoardLength - 17)  // room for "-daily-YYYY-MM-DD"
            return errorReply(400, "board is too long for a mode with daily boards");
        std::optional<int> limit = parseLimit(r.queryValue("limit"));
        if (!limit) return errorReply(400, "limit must be a whole number from 1 to " + std::to_string(kMaxLimit));
        std::optional<std::string> name = r.queryValue("name");
        // `nameFault` gives an empty text for a good name. The name may be left out: "you" is then
        // null and "streak" 0.
        if (name && !nameFault(*name).empty()) return errorReply(400, nameFault(*name));
        try {
            const std::string board = daily::boardOf(*mode, *day);
            std::vector<ScoreEntry> top = store.top(board, *limit);
            // The streak is counted back from today, not from the day asked for, so it is the same
            // whichever day is shown.
            json reply = {{"day", daily::toText(*day)},
                          {"board", board},
                          {"seed", std::to_string(daily::seedOf(*day))},  // as text: it passes 2^53
                          {"over", *day < today},
                          {"top", entries(top)},
                          {"you", name ? placeOf(store, board, *name) : json(nullptr)},
                          {"streak", name ? streakOf(store, *mode, *name, today) : 0},
                          {"leader", leaderOf(store, board, top)}};
            // Day 0 has no day before it: `before` would be -1, and "yesterday" is left out of the
            // reply.
            daily::Day before{day->number - 1};
            if (before >= daily::kFirstDay) {
                const std::string yesterday = daily::boardOf(*mode, before);
                reply["yesterday"] = {{"day", daily::toText(before)},
                                      {"board", yesterday},
                                      {"top", entries(store.top(yesterday, kYesterdayRows))},
                                      {"you", name ? placeOf(store, yesterday, *name) : json(nullptr)}};
            }
            return Reply{200, text(reply)};
        } catch (const StoreError& e) {
            // The store's own message goes to the error log only; the client gets a general one.
            std::cerr << "store: " << e.what() << std::endl;
            return errorReply(503, "the score store is unavailable");
        }
    });
    router.add("GET", std::string(vs::wire::kRunsPath) + "/{id}/ghost", [&store](const RouteRequest& r) {
        try {
            std::optional<std::string> track = verifiedGhostTrack(store, r.params.at("id"));
            // An unknown id, a run that isn't verified and an empty track all get the same 404.
            if (!track || track->empty()) return errorReply(404, "no verified run with a ghost has this id");
            // A game of other assets asks with its own hash: that run's tower is not its tower.
            if (std::optional<std::string> assets = r.queryValue("assets");
                assets && *assets != verifiedRunAssets(store, r.params.at("id")))
                return errorReply(409, "the run was played by another build of the game");
            // The track is sent as raw bytes, not JSON, so the content type is set to match.
            Reply reply{200, *track};
            reply.contentType = "application/octet-stream";
            return reply;
        } catch (const StoreError& e) {
            std::cerr << "store: " << e.what() << std::endl;
            return errorReply(503, "the score store is unavailable");
        }
    });
}

}  // namespace vss
