#include "engine/platform/LaunchSelf.h"

#include <SDL.h>
#include <unistd.h>

#include <climits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/ChildProcesses.h"

namespace vs {

bool canLaunchSelf() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return access("/proc/self/exe", X_OK) == 0;
#endif
}

bool launchSelf(Engine& engine, const std::vector<std::string>& arguments) {
    std::string line = "launch:";
    for (const std::string& a : arguments) line += " " + a;
    if (engine.config().replaying) line += " (not started: a replay plays)";
    log::line(line);
    if (engine.config().headless) return true;
    if (engine.config().replaying) return false;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        log::warn("could not find this program to start it again");
        return false;
    }
    self[n] = '\0';
    std::vector<std::string> argv{self};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The new window opens beside this one, not over it: it is told where this one is.
    std::vector<std::string> environment;
    SDL_Window* window = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
    if (window) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        std::string place = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
        std::string variable = kOpenerWindowVariable;
        variable += '=';
        variable += place;
        environment.push_back(variable);
    }
    // Reaped when it ends (never a zombie), and waited for by no one.
    ChildProcesses* children = engine.findModule<ChildProcesses>();
    if (!children || !children->spawn(argv, environment)) {
        log::warn("could not start the replay window");
        return false;
    }
    return true;
}

}  // namespace vs
