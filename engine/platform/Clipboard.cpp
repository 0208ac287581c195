/*
 * Logs the text first, then hands it to SDL's clipboard unless the run is headless or a replay; an
 * SDL failure becomes a warning, and the caller isn't told.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace vs {

void copyToClipboard(Engine& engine, const std::string& text) {
    log::line("clipboard: " + text + (engine.config().replaying ? " (left alone: a replay plays)" : ""));
    if (engine.config().headless || engine.config().replaying) return;
    if (SDL_SetClipboardText(text.c_str()) != 0) log::warn(std::string("could not use the clipboard: ") + SDL_GetError());
}

}  // namespace vs
