#pragma once
// The window's input in the player's terms: SDL's keys, mouse, fingers, controllers and window
// events become the actions an input file or a replay gives (playerAction), so every one of them
// is recorded and plays back the same.
#include <set>
#include <string>

#include <SDL.h>

#include "engine/core/Math.h"
#include "engine/input/GamePads.h"

namespace vs {

class Engine;
class Renderer;

class WindowInput {
public:
    WindowInput(Engine& engine, SDL_Window* window, Renderer& renderer);
    // False once the player closes the window.
    bool handle(const SDL_Event& e);
    // Called after each frame: the taps that frame saw are let go now.
    void endFrame();

private:
    // A controller, in the keyboard's terms.
    void act(const PadAction& a);
    // On the start menu, once the player steers the frame, left and right move it too: else the
    // buttons beside START (Settings, Jetpack...) could never be reached without a pointer.
    bool framesSideways(const std::string& dir);
    // A direction moves the menu focus when no on-screen control of that name is showing
    // (in play, and for the start menu's left and right before a button is framed, the
    // direction plays instead).
    bool navigate(const std::string& dir);
    void pressFocus();
    void key(SDL_Keycode sym, bool down);
    void releaseAll();
    // The arrow keys play the on-screen controls too, so a desktop player needs no mouse.
    void press(const std::string& name);
    void release(const std::string& name);
    void pointer(const char* kind, int id, Vec2 at, Vec2 size);
    // Text input (and a phone's on-screen keyboard) is on only while a field takes typing.
    void followTextFocus();
    // The picture's pixels, which on a high-density display are more than the window's points.
    Vec2 screen() const;
    Vec2 fromWindow(float x, float y) const;

    Engine& engine_;
    SDL_Window* window_;
    Renderer& renderer_;
    std::set<std::string> pressedThisFrame_;
    std::set<std::string> releaseAfterFrame_;
    GamePads pads_;
};

}  // namespace vs
