#include "engine/platform/LaunchSelf.h"

#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/ChildProcesses.h"

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;
#endif

namespace vs {

namespace {

std::optional<std::string> thisProgram() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        log::warn("could not find this program to start it again");
        return std::nullopt;
    }
    return std::string(self, static_cast<size_t>(n));
}

}  // namespace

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
    std::optional<std::string> self = thisProgram();
    if (!self) return false;
    std::vector<std::string> argv{*self};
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

bool spawnSelf(const std::vector<std::string>& arguments) {
#ifdef __EMSCRIPTEN__
    (void)arguments;
    return false;
#else
    std::optional<std::string> self = thisProgram();
    if (!self) return false;
    std::vector<char*> argv{self->data()};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self->c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        log::warn("could not start this program again");
        return false;
    }
    // Reaped by a thread of its own rather than by ignoring SIGCHLD: an ignored SIGCHLD is
    // inherited by the new program, whose own children's exit codes would then be lost.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
#endif
}

}  // namespace vs
