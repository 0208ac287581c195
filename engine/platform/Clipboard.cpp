/*
 * Logs the text before the headless check, so both kinds of run record it; an SDL failure only
 * becomes a warning.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace vs {

void copyToClipboard(Engine& engine, const std::string& text) {
    log::line("clipboard: " + text);
    if (engine.config().headless) return;
    if (SDL_SetClipboardText(text.c_str()) != 0) log::warn(std::string("could not use the clipboard: ") + SDL_GetError());
}

}  // namespace vs
