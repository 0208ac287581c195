#include "engine/platform/OpenUrl.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace vs {

void openUrl(Engine& engine, const std::string& url) {
    if (url.empty()) return;
    log::line("open url: " + url + (engine.config().replaying ? " (not opened: a replay plays)" : ""));
    if (engine.config().headless || engine.config().replaying) return;
    if (SDL_OpenURL(url.c_str()) != 0) log::warn(std::string("could not open the browser: ") + SDL_GetError());
}

}  // namespace vs
