#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "engine/net/Completion.h"
#include "game/scores/Score.h"

namespace vs {

class Engine;
using ScoreList = std::optional<std::vector<Score>>;

// The client of the score server. Calls go out at once and complete on the main thread in a
// later frame; each call stands alone, so it may outlive the scene (and the component) that
// made it. Limits and the address come from ScoreServerSettings.
class Backend : public Component {
public:
    static void describe(Schema<Backend>& s);

    // GET {base}/vaultspire-php/public/scores/{name}/{score}; nothing is sent (and it completes
    // at once) for an empty name, a score of 0, or while offline. Goes to the tower's board.
    Completion<Nothing> SaveScore(const std::string& name, int32_t score);
    // GET of this whole address, read as a JSON array of {"id","name","score"}; anything else
    // is no list and one log line.
    Completion<ScoreList> Get(const std::string& uri);

    // The same calls for code that holds no Backend (the leaderboard platform); `board` names a
    // game mode's board, empty for the tower's.
    static Completion<Nothing> SaveScore(Engine& engine, const std::string& name, int32_t score, const std::string& board = {});
    static Completion<ScoreList> Get(Engine& engine, const std::string& uri);

    // The save address: the name escaped as one path segment, the score in decimal, and
    // "?board=..." unless it is the tower's.
    static std::string saveAddress(const std::string& base, const std::string& name, int32_t score,
                                   const std::string& board = {});
    // The body as a list; nullopt with the reason in `error` when it is not a JSON array of objects.
    static ScoreList parseScores(std::string_view body, std::string& error);
};

}  // namespace vs
