/*
 * Makes the install's random id and secret when first needed and keeps them in the settings, with
 * the id made by this process also held in memory for firstLaunch.
 */
#include "game/services/PlayerId.h"

#include <cstdio>
#include <random>

#include "engine/core/Settings.h"

namespace vs {

namespace {
std::string& madeHere() {
    static std::string id;
    return id;
}
}  // namespace

std::string playerId(Settings& settings) {
    std::string id = settings.getString("playerId");
    if (!id.empty()) return id;
    std::random_device device;
    char text[17];
    // Each 32-bit draw is padded to eight hex digits, so two give 16 characters and the null makes
    // 17.
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    settings.setString("playerId", text);
    madeHere() = text;
    return text;
}

std::string shareSecret(Settings& settings) {
    std::string secret = existingShareSecret(settings);
    if (!secret.empty()) return secret;
    std::random_device device;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    settings.setString(kShareSecretKey, text);
    return text;
}

std::string existingShareSecret(const Settings& settings) { return settings.getString(kShareSecretKey); }

bool firstLaunch(Settings& settings) {
    // playerId runs first, so a missing id is made before the comparison; it is never empty and so
    // cannot match an unset madeHere().
    std::string id = playerId(settings);
    return id == madeHere();
}

}  // namespace vs
