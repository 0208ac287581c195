#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class GameServices;

// The link to the game-services platform: set up once per run, sign-in at every load of the
// gameplay scene, the high score reported to the platform's leaderboard. One copy keeps its
// object across scene loads; later copies remove themselves.
class PlayCenter : public Component {
public:
    static void describe(Schema<PlayCenter>& s);

    // The activated platform: set by the first start-up that finds it empty. It lives as long as
    // the engine that set it up (the whole run, in the game).
    inline static std::weak_ptr<GameServices> Platform;
    // The platform's id of the high-score leaderboard ("leaderboardHighscore" in services.json).
    static std::string leaderboard_highscore_leaderboard();

    // Class-wide: they act on the activated platform, whichever copy they are called through.
    static void SaveScore(int32_t Score);
    static void ShowLeaderboard();

    void onStart() override;
};

}  // namespace vs
