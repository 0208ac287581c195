#pragma once
#include <string>

#include "protocol/DailySeed.h"

namespace vs {

class Engine;

// The day's leader as a ghost: the score server's verified run that holds the top place of the
// day's board, its track the one the server's own re-simulation made (so no player can hand out
// a forged ghost). Asked for once a session and mode and day, while ghosts are on and the game is
// online; a missing, damaged or hostile answer is no ghost and one log line.
struct DailyLeader {
    static void race(Engine& engine, const std::string& mode, daily::Day day);
    // The ghost slot of the day's leader.
    static std::string slot(const std::string& mode, daily::Day day) { return "daily:leader:" + mode + ":" + daily::toText(day); }
};

}  // namespace vs
