#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Engine;
class GameServices;

// The link to the game-services platform: set up once per run, sign-in at every load of the
// gameplay scene, the high score reported to the platform's leaderboard. One copy keeps its
// object across scene loads; later copies remove themselves.
class PlayCenter : public Component {
public:
    static void describe(Schema<PlayCenter>& s);

    // The engine's activated platform: set up by the first start-up that finds none, it lives as
    // long as the engine (the whole run, in the game); null before.
    static std::shared_ptr<GameServices> Platform(const Engine& engine);
    // The platform's id of the high-score leaderboard ("leaderboardHighscore" in services.json).
    static std::string leaderboard_highscore_leaderboard(Engine& engine);

    // Class-wide: they act on the engine's activated platform, whichever copy they are called through.
    static void SaveScore(Engine& engine, int32_t Score);
    static void ShowLeaderboard(const Engine& engine);

    void onStart() override;
};

}  // namespace vs
