#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <SDL.h>

namespace vs {

class Settings;

// Which keyboard key does what, as the player set it: each action ("left", "right", "up", "R",
// "escape") has a default key and may be bound to another, stored as "key.ACTION" = SDL's name
// of the key ("A", "Space", "Left"). A stored name SDL does not know means the default, with
// one warning. A phone's back button is always "escape".
struct KeyMap {
    struct Binding {
        const char* action;
        SDL_Keycode defaultKey;
    };
    static constexpr std::array<Binding, 5> kBindings{
        {{"left", SDLK_LEFT}, {"right", SDLK_RIGHT}, {"up", SDLK_UP}, {"R", SDLK_r}, {"escape", SDLK_ESCAPE}}};

    // The action a key does, if any.
    static std::optional<std::string> action(Settings& settings, SDL_Keycode key);
    // The key an action is bound to now.
    static SDL_Keycode key(Settings& settings, std::string_view action);
    // Binds the action to the key (another action that had it falls back to nothing: one key,
    // one action). False for an unknown action.
    static bool bind(Settings& settings, std::string_view action, SDL_Keycode key);
};

}  // namespace vs
