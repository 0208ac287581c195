#include "game/scores/ScoreServerSettings.h"

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "protocol/Wire.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace vs {

namespace {

using nlohmann::json;

constexpr int64_t kMaxReplyBytes = 1 << 20;

// Each fault is told once per run, not at every request.
void warnOnce(const std::string& text) {
    static std::set<std::string> told;
    if (told.insert(text).second) log::warn(text);
}

// The key's whole number within [min, max]; a bad value keeps `out` and is told once.
void readInt(const json& root, const Settings* player, const char* key, int64_t min, int64_t max, int64_t& out) {
    std::string from = "services.json";
    std::optional<int64_t> value;
    bool present = false;
    if (player && player->has(key)) {
        from = "settings.json";
        present = true;
        if (std::optional<int> v = player->tryInt(key)) value = *v;
    } else if (auto it = root.find(key); it != root.end()) {
        present = true;
        if (it->is_number_integer()) value = it->get<int64_t>();
    }
    if (!present) return;
    if (!value || *value < min || *value > max) {
        warnOnce(from + ": \"" + key + "\" must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                 "; using " + std::to_string(out));
        return;
    }
    out = *value;
}

std::string cleanBase(std::string base, const std::string& from) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!base.empty() && !base.starts_with("http://") && !base.starts_with("https://")) {
        warnOnce("score server address '" + base + "' (" + from + ") is not http:// or https://; scores stay offline");
        return {};
    }
    return base;
}

// The player's value is cleaned here so that a warning names settings.json; an unusable address
// there means offline, with no return to services.json. The services.json value is returned raw,
// because the leaderboard id is read this way too and is no address.
std::string readText(const json& root, const Settings* player, const char* key) {
    if (player && player->has(key)) {
        const std::string notText = "\x01";  // no address holds it: tells a number from a string
        std::string value = player->getString(key, notText);
        if (value != notText) return cleanBase(value, "settings.json");
        warnOnce(std::string("settings.json: \"") + key + "\" is not a string; using services.json's");
    }
    auto it = root.find(key);
    if (it == root.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    warnOnce(std::string("services.json: \"") + key + "\" is not a string; it is left empty");
    return {};
}

}  // namespace

std::string ScoreServerSettings::listingAddress(int count, const std::string& board) const {
    return base + wire::kScoresPath + "?limit=" + std::to_string(count) + boardQuery(board, '&');
}

std::string ScoreServerSettings::boardQuery(const std::string& board, char separator) {
    // The parentheses matter: a char plus a string literal would be pointer arithmetic, not text.
    // Board "ice" with '&' gives "&board=ice".
    return board.empty() ? std::string() : separator + ("board=" + HttpClient::escapeSegment(board));
}

ScoreServerSettings ScoreServerSettings::load(const std::filesystem::path& servicesFile, const Settings* player) {
    ScoreServerSettings s;
    std::ifstream in(servicesFile, std::ios::binary);
    json root = in ? json::parse(in, nullptr, false) : json();
    if (!root.is_object()) {
        warnOnce("services.json: '" + servicesFile.string() + "' cannot be read as a JSON object; scores stay offline");
        root = json::object();
    }
    s.base = cleanBase(readText(root, player, "scoreServer"), "services.json");
    s.leaderboardId = readText(root, nullptr, "leaderboardHighscore");
    int64_t connectMs = 3000, totalMs = 8000, bytes = 1 << 20, redirects = 0;
    readInt(root, player, "scoreConnectTimeoutMs", 1, 600'000, connectMs);
    readInt(root, player, "scoreTimeoutMs", 1, 600'000, totalMs);
    // A board of a hundred rows is a few kilobytes: more is read on the frame for nothing.
    readInt(root, player, "scoreMaxReplyBytes", 1, kMaxReplyBytes, bytes);
    readInt(root, player, "scoreMaxRedirects", 0, 5, redirects);
    s.limits.connectSeconds = static_cast<double>(connectMs) / 1000.0;
    s.limits.totalSeconds = static_cast<double>(totalMs) / 1000.0;
    s.limits.maxReplyBytes = static_cast<size_t>(bytes);
    s.limits.maxRedirects = static_cast<int>(redirects);
    return s;
}

ScoreServerSettings ScoreServerSettings::load(Engine& engine) {
    ScoreServerSettings s = load(engine.config().assetsDir / "config" / "services.json", &engine.settings());
    // A headless run goes online only when its own settings name a server: a reply's timing must
    // not decide what the same seed and input do.
    if (engine.config().headless && !engine.settings().has("scoreServer")) s.base.clear();
    return s;
}

}  // namespace vs
