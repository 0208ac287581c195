#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// The iOS height leaderboard's title and id; the game reports to it nowhere yet.
class GameCenter : public Component {
public:
    static void describe(Schema<GameCenter>& s) {
        s.field("leaderboardName", &GameCenter::leaderboardName).field("leaderboardID", &GameCenter::leaderboardID);
    }
    std::string leaderboardName = "Height Leaderboard";
    std::string leaderboardID = "grp.vaultspire_height_leaderboard";
};

}  // namespace vs
