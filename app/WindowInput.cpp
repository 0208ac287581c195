/*
 * Turns SDL events into playerAction calls on the engine. handle() tries an event as a lifecycle
 * change first, then offers it to the controllers, then sorts it as key, text, mouse or finger;
 * keys and controllers meet again in navigate(), pressFocus(), press() and release(). Two sets of
 * key names carry state from handle() to endFrame(), so the events must be handled before the
 * engine's frame and endFrame() called after it. Binding a key and quitting bypass playerAction:
 * the one writes the settings, the other goes straight to the engine.
 */
#include "app/WindowInput.h"

#include <optional>

#include "app/Lifecycle.h"
#include "app/PlayerInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/input/KeyMap.h"
#include "engine/render/Renderer.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiInput.h"
#include "game/run/World.h"

namespace vs {

namespace {
constexpr int kMousePointer = 0;
}  // namespace

// Owns none of the three: they must outlive this object, which OpenWindow ensures by declaring
// them before its input_.
WindowInput::WindowInput(Engine& engine, SDL_Window* window, Renderer& renderer)
    : engine_(engine), window_(window), renderer_(renderer) {}

bool WindowInput::handle(const SDL_Event& e) {
    if (std::optional<AppEvent> app = lifecycleEvent(e)) {
        // Keys let go while the window is away never send their release: nothing stays held.
        if (*app == AppEvent::FocusLost || *app == AppEvent::Background) releaseAll();
        if (*app == AppEvent::Quitting)
            engine_.appEvent(*app);
        else
            playerAction(engine_, {"app", appEventName(*app)});
        return *app != AppEvent::Quitting;
    }
    for (const PadAction& a : pads_.handle(e)) act(a);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL's auto-repeat is dropped, so a held arrow moves the focus one step, not a stream
            // of them.
            if (!e.key.repeat) key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT: playerAction(engine_, {"text", e.text.text}); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A mouse event that SDL made from a touch is skipped, since the finger cases below
            // report that touch already.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Vec2 at = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                pointer(e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", kMousePointer, at, screen());
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointer("move", kMousePointer, fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                        screen());
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come in 0..1 of the window; each keeps its own id as its pointer.
            Vec2 size = screen();
            // On a 540x960 picture a finger at 0.5, 0.25 lands on pixel 270, 240.
            Vec2 at{e.tfinger.x * size.x, e.tfinger.y * size.y};
            int id = static_cast<int>(e.tfinger.fingerId);
            pointer(e.type == SDL_FINGERDOWN ? "down" : e.type == SDL_FINGERMOTION ? "move" : "up", id, at, size);
            break;
        }
        default: break;
    }
    return true;
}

void WindowInput::endFrame() {
    // The frame has now seen these presses, so their postponed releases can go out. Clearing both
    // sets lets a key still held be released at once in a later frame.
    for (const std::string& name : releaseAfterFrame_) release(name);
    releaseAfterFrame_.clear();
    pressedThisFrame_.clear();
    followTextFocus();
}

void WindowInput::act(const PadAction& a) {
    switch (a.kind) {
        case PadAction::Kind::Hold:
            if (!navigate(a.key)) press(a.key);
            break;
        case PadAction::Kind::Release: release(a.key); break;
        case PadAction::Kind::Confirm: pressFocus(); break;
        case PadAction::Kind::Back:
            // Both halves go through key(), so Back also ends a rebinding or cancels a text field,
            // and otherwise counts as a tap within one frame.
            key(SDLK_ESCAPE, true);
            key(SDLK_ESCAPE, false);
            break;
        case PadAction::Kind::Pause: playerAction(engine_, {"app", appEventName(AppEvent::PauseRequested)}); break;
        case PadAction::Kind::Lost: playerAction(engine_, {"app", appEventName(AppEvent::ControllerLost)}); break;
    }
}

bool WindowInput::framesSideways(const std::string& dir) {
    if (dir != "left" && dir != "right") return false;
    const World* world = engine_.findComponent<World>();
    const Object* menu = world ? world->menu.get() : nullptr;
    return menu && menu->active() && UiFocus::focused(engine_, screen()) != nullptr;
}

// True means the direction was spent on moving the focus; on false the caller plays it as a key
// instead.
bool WindowInput::navigate(const std::string& dir) {
    if (!framesSideways(dir)) {
        for (OnScreenControl* c : engine_.findComponents<OnScreenControl>()) {
            if (!c->enabled || c->control != dir) continue;
            Rect r = c->screenRect(screen());
            // Under a panel (the pause menu's backdrop) it cannot be pressed: the menu has the keys.
            if (UiInput::widgetAt(engine_, {r.x + r.w / 2, r.y + r.h / 2}, screen()) == c) return false;
        }
    }
    // Any name but left, right and up counts as down; y grows downwards.
    Vec2 d = dir == "left" ? Vec2{-1, 0} : dir == "right" ? Vec2{1, 0} : dir == "up" ? Vec2{0, -1} : Vec2{0, 1};
    Vec2 size = screen();
    playerAction(engine_, {"focus", "move", d.x, d.y, size.x, size.y});
    return true;
}

void WindowInput::pressFocus() {
    Vec2 size = screen();
    playerAction(engine_, {"focus", "press", 0, 0, size.x, size.y});
}

void WindowInput::key(SDL_Keycode sym, bool down) {
    Input& input = engine_.module<Input>();
    if (down && !input.rebinding.empty()) {
        // The settings screen waits for a key: this one is bound, Escape keeps the old one.
        if (sym != SDLK_ESCAPE) KeyMap::bind(engine_.settings(), input.rebinding, sym);
        // Returning here keeps the bound key from acting as well: binding Enter does not also
        // press the focused button.
        input.rebinding.clear();
        return;
    }
    if (down && sym == SDLK_BACKSPACE) playerAction(engine_, {"uikey", "backspace"});
    bool typing = UiInput::focusedTextInput(engine_) != nullptr;
    // Enter confirms a name being typed; otherwise Enter or Space press the focused button.
    if (down && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
        if (typing)
            playerAction(engine_, {"uikey", "return"});
        else
            pressFocus();
    }
    if (down && sym == SDLK_SPACE && !typing) pressFocus();
    // Unlike the three directions below, Down goes on to the action lookup even when the focus
    // moved.
    if (down && sym == SDLK_DOWN && !typing) navigate("down");
    if (down && !typing && (sym == SDLK_UP || sym == SDLK_LEFT || sym == SDLK_RIGHT)) {
        std::string dir = sym == SDLK_UP ? "up" : sym == SDLK_LEFT ? "left" : "right";
        if (navigate(dir)) return;
    }
    std::optional<std::string> name = KeyMap::action(engine_.settings(), sym);
    if (!name) return;
    // Escape while typing cancels the field's dialog and is not seen by the game.
    if (*name == "escape" && down && UiInput::focusedTextInput(engine_)) {
        playerAction(engine_, {"uikey", "escape"});  // through the recorder, as every action
        return;
    }
    // While the player types a name, R is a letter, not a restart.
    if (*name == "R" && down && UiInput::focusedTextInput(engine_)) return;
    if (down) {
        pressedThisFrame_.insert(*name);
        // Down, up, down within one frame: the second press withdraws the postponed release, or
        // endFrame() would let go of a key that is still held.
        releaseAfterFrame_.erase(*name);
        press(*name);
    } else if (pressedThisFrame_.count(*name)) {
        // A tap shorter than a frame must still be seen by one frame.
        releaseAfterFrame_.insert(*name);
    } else {
        release(*name);
    }
}

void WindowInput::releaseAll() {
    // Sent whether held or not. An action name missing from this list would stay held when the
    // focus is lost.
    for (const char* name : {"R", "left", "right", "up", "escape"}) release(name);
    pressedThisFrame_.clear();
    releaseAfterFrame_.clear();
}

void WindowInput::press(const std::string& name) { playerAction(engine_, {"key", name, true}); }

void WindowInput::release(const std::string& name) { playerAction(engine_, {"key", name, false}); }

void WindowInput::pointer(const char* kind, int id, Vec2 at, Vec2 size) {
    playerAction(engine_, {"pointer", kind, id, at.x, at.y, size.x, size.y});
}

void WindowInput::followTextFocus() {
    bool wanted = UiInput::focusedTextInput(engine_) != nullptr;
    // Asking SDL for its state first means text input is switched only on a change.
    if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
}

Vec2 WindowInput::screen() const { return renderer_.screenSize(); }

Vec2 WindowInput::fromWindow(float x, float y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Vec2 size = screen();
    // A window without a size would divide by zero below, so the point passes unscaled. Otherwise,
    // with a 540-wide window and a 1080-wide picture, x 100 becomes 200.
    if (w <= 0 || h <= 0) return {x, y};
    return {x * size.x / static_cast<float>(w), y * size.y / static_cast<float>(h)};
}

}  // namespace vs
