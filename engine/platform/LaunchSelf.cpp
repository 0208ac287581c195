#include "engine/platform/LaunchSelf.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <climits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

extern char** environ;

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
    return spawnSelf(arguments);
}

bool spawnSelf(const std::vector<std::string>& arguments) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        log::warn("could not find this program to start it again");
        return false;
    }
    self[n] = '\0';
    std::vector<char*> argv{self};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child is not waited for: it must not linger as a zombie when it ends.
    signal(SIGCHLD, SIG_IGN);
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) {
        log::warn("could not start this program again");
        return false;
    }
    return true;
}

}  // namespace vs
