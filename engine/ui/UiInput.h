#pragma once
#include <string_view>

#include "engine/core/Math.h"

namespace vs {

class Engine;
class TextInput;
class Widget;

// Pointer, text and key input for the widgets of every active Canvas. Positions are screen
// pixels from the top-left, as SDL gives them; the mouse is pointer 0 and each finger its own
// id, so two fingers hold two controls at once. Pointer calls return true when a widget took the
// pointer, so the game can leave taps on the UI alone.
struct UiInput {
    static bool pointerDown(Engine& engine, int pointerId, Vec2 screenPx, Vec2 screenSize);
    static bool pointerMove(Engine& engine, int pointerId, Vec2 screenPx, Vec2 screenSize);
    static bool pointerUp(Engine& engine, int pointerId, Vec2 screenPx, Vec2 screenSize);
    // Typed text for the focused field; false when no field is focused.
    static bool textInput(Engine& engine, std::string_view utf8);
    // "backspace", "return" or "escape" for the focused field; false when nothing used it.
    static bool key(Engine& engine, std::string_view name);

    // The topmost active widget that takes pointers under this point, or nullptr.
    static Widget* widgetAt(Engine& engine, Vec2 screenPx, Vec2 screenSize);
    // The field that takes typing (the app turns the on-screen keyboard on while there is one).
    static TextInput* focusedTextInput(Engine& engine);

    // By name, for scripts and the command line; false when nothing matches.
    static bool clickButton(Engine& engine, std::string_view objectName);
    static bool pressControl(Engine& engine, std::string_view controlName);
    static bool releaseControl(Engine& engine, std::string_view controlName);
    // Into the focused field, or the first active one when none is focused.
    static bool typeText(Engine& engine, std::string_view text);
};

}  // namespace vs
