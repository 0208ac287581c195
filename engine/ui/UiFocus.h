#pragma once
#include <cstdint>
#include "engine/core/Math.h"

#include "engine/core/Module.h"

namespace vs {

class Button;
class Engine;

// Menus without a pointer: arrow keys or a d-pad move a visible focus between the buttons a
// finger could press now (shown, interactable, with a listener, not covered by a panel on
// top); Enter, Space or A press the focused one. With nothing focused yet, the largest such
// button (START, RETRY, RESUME) takes the focus first.
struct UiFocus {
    // The focused button, when it can still be pressed; else nullptr.
    static Button* focused(Engine& engine, Vec2 screenSize);
    // Moves the focus to the nearest button that way (x right, y down, as on screen).
    static void move(Engine& engine, Vec2 direction, Vec2 screenSize);
    // Presses the focused button (focusing the first one when none is); false when there is none.
    static bool press(Engine& engine, Vec2 screenSize);
    static void clear(Engine& engine);

    // How long a frame of buttons that has just appeared (the lose screen, a dialog) or come back
    // (a panel closed) ignores the arrows: presses made for the climb as it ended, or for the
    // panel as it closed, must not move its frame.
    static constexpr double kSettleSeconds = 0.4;
};

// Watches, every frame, which screens hold a button a finger could reach (the canvas's children
// with a shown button: the start menu, the lose screen, a dialog). When they change, the focus is
// let go, so that nothing stays framed from the screen before, and settles for a moment.
class UiFocusWatch : public Module {
public:
    void start(Engine& engine) override { engine_ = &engine; }
    void frame() override;

private:
    Engine* engine_ = nullptr;
    uint64_t screens_ = 0;
    bool known_ = false;
};

}  // namespace vs
