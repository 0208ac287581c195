/*
 * Starts programs with posix_spawnp and polls them with waitpid, so the game doesn't block on
 * them. spawn records a child with its callback and deadline; frame asks after each one, drops
 * those that ended and then reports their exit code. In an Emscripten build spawn returns false
 * and the rest does nothing.
 */
#include "engine/platform/ChildProcesses.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vs {

ChildProcesses::~ChildProcesses() {
#ifndef __EMSCRIPTEN__
    // The game ends first: what still runs (a replay window) goes on, and the system reaps it.
    for (const Child& c : children_) waitpid(c.pid, nullptr, WNOHANG);
#endif
}

bool ChildProcesses::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                           std::function<void(int)> ended, double watchSeconds) {
#ifdef __EMSCRIPTEN__
    (void)argv, (void)extraEnvironment, (void)ended, (void)watchSeconds;
    return false;
#else
    if (argv.empty()) return false;
    // args and env only borrow the characters of argv, extraEnvironment and environ, so those
    // strings must stay unchanged until posix_spawnp returns.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e) env.push_back(*e);
    for (const std::string& e : extraEnvironment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    // The arguments go straight to the program, never through a shell.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return false;
    const double now = engine_ ? engine_->time().unscaledNow() : 0;
    children_.push_back({pid, std::move(ended), now + watchSeconds});
    return true;
#endif
}

void ChildProcesses::frame() {
#ifndef __EMSCRIPTEN__
    const double now = engine_ ? engine_->time().unscaledNow() : 0;
    for (size_t i = 0; i < children_.size();) {
        Child& c = children_[i];
        int status = 0;
        pid_t done = waitpid(c.pid, &status, WNOHANG);
        if (done == 0) {
            if (c.ended && now > c.watchUntil) c.ended = {};  // runs on: no answer to wait for
            ++i;
            continue;
        }
        // Moved out and the entry erased before the call: ended may call spawn, whose push_back
        // can reallocate children_ and leave c dangling.
        std::function<void(int)> ended = std::move(c.ended);
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        // An exit with 3 gives 3, a death by signal 9 gives 128 + 9 = 137, and a failed waitpid
        // gives -1.
        const int code = done < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (ended) ended(code);
    }
#endif
}

}  // namespace vs
