/*
 * Translates SDL events into the app's own, so that the rest of the app need not tell apart the
 * ways in which a window stops being used.
 */
#include "app/Lifecycle.h"

namespace vs {

std::optional<AppEvent> lifecycleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: return AppEvent::Quitting;
        case SDL_APP_WILLENTERBACKGROUND: return AppEvent::Background;
        case SDL_APP_DIDENTERFOREGROUND: return AppEvent::Foreground;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // One user action may raise several of these, such as minimising a focused window,
                // so a receiver should expect FocusLost more than once in a row.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: return AppEvent::FocusLost;
                case SDL_WINDOWEVENT_FOCUS_GAINED: return AppEvent::FocusGained;
                default: return std::nullopt;
            }
        default: return std::nullopt;
    }
}

}  // namespace vs
