#pragma once
#include <optional>

#include <SDL.h>

#include "engine/core/AppEvent.h"

namespace vs {

// What an SDL event means for the app's life: focus lost or back, minimised, hidden, sent to the
// background, closing. Nothing for every other event.
std::optional<AppEvent> lifecycleEvent(const SDL_Event& e);

}  // namespace vs
