#pragma once
#include <filesystem>
#include <string>

#include "engine/net/HttpClient.h"

namespace vs {

class Engine;
class Settings;

// Where scores go and how long the game waits for them: assets/config/services.json, keys
// "scoreServer", "scoreConnectTimeoutMs", "scoreTimeoutMs", "scoreMaxReplyBytes",
// "scoreMaxRedirects", "leaderboardHighscore". The player's settings.json may set any of the
// first five too, and wins. An empty address means offline.
struct ScoreServerSettings {
    std::string base;  // scheme, host and port, no trailing '/'
    HttpLimits limits;
    std::string leaderboardId;

    bool offline() const { return base.empty(); }
    // The first `count` entries of a mode's board; an empty `board` is the tower's.
    std::string listingAddress(int count, const std::string& board = {}) const;
    // "?board=..." (or "&board=..." after another query) for a mode's board; empty for the
    // tower's, so its addresses stay the ones every server version knows.
    static std::string boardQuery(const std::string& board, char separator);

    // A bad value is one warning line (once) and its default; an address that is not http(s)
    // is one warning line and offline.
    static ScoreServerSettings load(const std::filesystem::path& servicesFile, const Settings* player);
    static ScoreServerSettings load(Engine& engine);
};

}  // namespace vs
