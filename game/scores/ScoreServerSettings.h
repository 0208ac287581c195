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
    // The board's first `count` entries.
    std::string listingAddress(int count) const;

    // A bad value is one warning line (once) and its default; an address that is not http(s)
    // is one warning line and offline.
    static ScoreServerSettings load(const std::filesystem::path& servicesFile, const Settings* player);
    static ScoreServerSettings load(Engine& engine);
};

}  // namespace vs
