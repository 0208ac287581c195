#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Module.h"

namespace vs {

class Engine;

// Programs the game starts beside itself (a replay window, the desktop's address opener), looked
// at once a frame: each is reaped when it ends, never left a zombie, and its exit code reaches a
// caller that waits for it, within a time limit of the game's unscaled clock.
class ChildProcesses : public Module {
public:
    ~ChildProcesses() override;
    void start(Engine& engine) override { engine_ = &engine; }
    void frame() override;

    // Starts the program (found on PATH when `argv[0]` has no slash) with this environment added
    // to the game's own. False when it cannot start. `ended` hears its exit code (non-zero for a
    // signal as well), or nothing when it runs past `watchSeconds`; it is reaped all the same.
    bool spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {},
               std::function<void(int exitCode)> ended = {}, double watchSeconds = 0);
    size_t running() const { return children_.size(); }

private:
    struct Child {
        int pid = 0;
        std::function<void(int)> ended;
        double watchUntil = 0;
    };
    Engine* engine_ = nullptr;
    std::vector<Child> children_;
};

}  // namespace vs
