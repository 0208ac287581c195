#pragma once
#include "engine/core/Math.h"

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
};

}  // namespace vs
