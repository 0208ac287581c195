/*
 * Answers which key an action has and which action a key does, from the settings on each call, so
 * a rebinding counts at once. key() is the one place that reads a stored name; action() and bind()
 * both go through it and so see defaults as well as stored keys.
 */
#include "engine/input/KeyMap.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace vs {

namespace {
std::string settingKey(std::string_view action) { return "key." + std::string(action); }
}  // namespace

SDL_Keycode KeyMap::key(Settings& settings, std::string_view action) {
    for (const Binding& b : kBindings) {
        if (action != b.action) continue;
        std::string k = settingKey(action);
        if (!settings.has(k)) return b.defaultKey;
        std::string name = settings.getString(k);
        // Written by bind() when another action takes the key. It differs from a missing setting,
        // which would bring the default back.
        if (name == "none") return SDLK_UNKNOWN;
        SDL_Keycode code = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
        if (code != SDLK_UNKNOWN) return code;
        // Lookups repeat, so each bad setting and value pair is warned of once per run.
        static std::set<std::string> warned;
        if (warned.insert(k + "=" + name).second)
            log::warn("settings: \"" + k + "\" names no key SDL knows ('" + name + "'); using " + SDL_GetKeyName(b.defaultKey));
        return b.defaultKey;
    }
    return SDLK_UNKNOWN;
}

std::optional<std::string> KeyMap::action(Settings& settings, SDL_Keycode key) {
    if (key == SDLK_AC_BACK) return "escape";
    for (const Binding& b : kBindings)
        if (KeyMap::key(settings, b.action) == key) return std::string(b.action);
    return std::nullopt;
}

bool KeyMap::bind(Settings& settings, std::string_view action, SDL_Keycode key) {
    bool known = false;
    for (const Binding& b : kBindings) known = known || action == b.action;
    if (!known || key == SDLK_UNKNOWN) return false;
    // Defaults are taken away too: binding "left" to the right arrow stores "none" for "right" if
    // that was still on its default.
    for (const Binding& b : kBindings)
        if (action != b.action && KeyMap::key(settings, b.action) == key) settings.setString(settingKey(b.action), "none");
    settings.setString(settingKey(action), SDL_GetKeyName(key));
    return true;
}

}  // namespace vs
