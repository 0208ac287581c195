#pragma once
#include <memory>

#include "app/Startup.h"

namespace vs {

class OpenWindow;

// One open game window (portrait 540x960, resizable) with everything a frame needs: the program's
// loop, the browser's and a test call frame() until it returns false. Throws AppError for a bad
// argument or scene, or when no window opens.
class WindowGame {
public:
    explicit WindowGame(const StartOptions& options);
    ~WindowGame();  // saves, as a closed window does
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    Engine& engine();
    // One frame at the real frame time: events, the engine's tick, drawing. False once the window closes.
    bool frame();

private:
    std::unique_ptr<OpenWindow> window_;
};

// `vaultspire play`: the game in a window (portrait 540x960, resizable) at the real frame time,
// until the window closes. Returns the exit code; throws AppError for a bad argument or scene.
int playWindow(const StartOptions& options);

}  // namespace vs
