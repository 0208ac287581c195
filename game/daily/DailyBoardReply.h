#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/scores/Score.h"

namespace vs {

// A player's place on a day's board.
struct DailyPlace {
    int64_t rank = 0;
    int32_t score = 0;
};

// The score server's answer for a day's board (…/daily/{day}): the day's top, the player's place
// and streak, the leader's verified run, and the day before.
struct DailyBoardReply {
    std::string day;    // YYYY-MM-DD
    std::string board;  // the day's board id
    bool over = false;  // the day is past
    std::vector<Score> top;
    std::optional<DailyPlace> you;
    int streak = 0;
    std::string leaderName;
    int32_t leaderScore = 0;
    std::string leaderRun;  // the verified run's id, empty when there is none
    std::string yesterday;  // the day before, YYYY-MM-DD (empty when not given)
    std::vector<Score> yesterdayTop;
    std::optional<DailyPlace> yesterdayYou;

    // The reply read strictly: nullopt, with one line in `error`, for anything that is not such a
    // reply (damaged, too deep, too long, out of range, a run id that is no plain id).
    static std::optional<DailyBoardReply> parse(std::string_view body, std::string& error);
};

}  // namespace vs
