#include "engine/platform/OpenUrl.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/ChildProcesses.h"

namespace vs {

#ifndef __EMSCRIPTEN__
namespace {
// How long the desktop's opener may take to give up: past this it has found a browser.
constexpr double kOpenerAnswerSeconds = 10;
}  // namespace
#endif

void openUrl(Engine& engine, const std::string& url, std::function<void()> failed) {
    if (url.empty()) return;
    log::line("open url: " + url + (engine.config().replaying ? " (not opened: a replay plays)" : ""));
    if (engine.config().headless || engine.config().replaying) return;
#ifdef __EMSCRIPTEN__
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::warn(std::string("could not open the browser: ") + SDL_GetError());
        if (failed) failed();
    }
#else
    // xdg-open, run here rather than through SDL, which cannot tell whether a browser came up:
    // its exit code says so (3: no tool for it, 4: the browser failed to start).
    auto tell = [failed](const std::string& why) {
        log::warn("could not open a browser (" + why + ")");
        if (failed) failed();
    };
    ChildProcesses* children = engine.findModule<ChildProcesses>();
    const bool started = children && children->spawn(
                                         {"xdg-open", url}, {},
                                         [tell](int code) {
                                             if (code != 0) tell("xdg-open ended with " + std::to_string(code));
                                         },
                                         kOpenerAnswerSeconds);
    if (!started) tell("xdg-open cannot be started");
#endif
}

}  // namespace vs
