/*
 * Reads the addresses used for sharing and links from a JSON file, all or nothing. A file that
 * cannot be read, is not a JSON object or holds a wrongly typed key gives a warning and default
 * settings, so callers need no error handling.
 */
#include "game/services/ServiceSettings.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace vs {

namespace {

// The key's string, or "" when the key is absent; a key of another type is a fault.
bool readString(const nlohmann::json& root, const char* key, std::string& out, std::string& fault) {
    auto it = root.find(key);
    if (it == root.end()) return true;
    if (!it->is_string()) {
        fault = std::string("\"") + key + "\" is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

ServiceSettings ServiceSettings::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::warn("service addresses: cannot read '" + file.string() + "'; sharing and links are off");
        return {};
    }
    nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    std::string fault = root.is_discarded() ? "not valid JSON" : !root.is_object() ? "not a JSON object" : "";
    ServiceSettings s;
    // The chain stops at the first fault, which the warning below names. Strings read before it
    // are dropped with s, while an absent key is no fault and leaves its field as it was.
    if (fault.empty() && readString(root, "twitterAddress", s.twitterAddress, fault) &&
        readString(root, "appStoreLink", s.appStoreLink, fault) &&
        readString(root, "privacyPolicyUrl", s.privacyPolicyUrl, fault) && readString(root, "adId", s.adId, fault))
        return s;
    log::warn("service addresses: '" + file.string() + "' is damaged (" + fault + "); sharing and links are off");
    return {};
}

ServiceSettings ServiceSettings::load(const Engine& engine) {
    return load(engine.config().assetsDir / "config" / "services.json");
}

}  // namespace vs
