#include "server/ScoreApi.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "protocol/Wire.h"
#include "server/ScoreRules.h"

namespace vss {

namespace {

using nlohmann::json;

// Compact, on one line. Bytes that are not UTF-8 become U+FFFD; the default handler would throw an
// exception that the routes' StoreError catch does not take.
std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json entryJson(const ScoreEntry& e) { return {{"id", e.id}, {"name", e.name}, {"score", e.score}}; }

// The store's own words go to the server's log; the client only learns that it failed.
Reply unavailable(const StoreError& e) {
    std::cerr << "store: " << e.what() << std::endl;
    return errorReply(503, "the score store is unavailable");
}

std::string boardRule() {
    return "board must be 1 to " + std::to_string(kMaxBoardLength) + " characters of a-z, 0-9, '_' and '-'";
}

}  // namespace

void addScoreRoutes(Router& router, ScoreStore& store) {
    const std::string scores = vs::wire::kScoresPath;
    router.add("GET", scores + "/{name}/{score}", [&store](const RouteRequest& r) {
        std::optional<std::string> board = parseBoard(r.queryValue("board"));
        if (!board) return errorReply(400, boardRule());
        const std::string& name = r.params.at("name");
        if (std::string fault = nameFault(name); !fault.empty()) return errorReply(400, fault);
        std::optional<int32_t> score = parseScore(r.params.at("score"));
        if (!score)
            return errorReply(400, "score must be a whole number of metres from " + std::to_string(kMinScore) + " to " +
                                       std::to_string(kMaxScore));
        try {
            // A bare claim: nothing was played again, so it is kept on the board's claims, never on
            // the board itself (the game's boards hold verified runs only). The reply is as it was.
            SaveResult saved = store.save(claimsBoard(*board), name, *score);
            json reply = entryJson(saved.entry);
            reply["rank"] = saved.rank;
            reply["improved"] = saved.improved;
            return Reply{200, text(reply)};
        } catch (const StoreError& e) {
            return unavailable(e);
        }
    });
    router.add("GET", scores, [&store](const RouteRequest& r) {
        std::optional<std::string> board = parseBoard(r.queryValue("board"));
        if (!board) return errorReply(400, boardRule());
        std::optional<int> limit = parseLimit(r.queryValue("limit"));
        if (!limit) return errorReply(400, "limit must be a whole number from 1 to " + std::to_string(kMaxLimit));
        try {
            json list = json::array();
            for (const ScoreEntry& e : store.top(*board, *limit)) list.push_back(entryJson(e));
            return Reply{200, text(list)};
        } catch (const StoreError& e) {
            return unavailable(e);
        }
    });
}

}  // namespace vss
