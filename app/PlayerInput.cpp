/*
 * Carries out player actions given as JSON arrays, with the verb first and its arguments after it.
 * Checking and applying share one function, act, which validates alike in both cases and touches
 * the game only when it has an engine. Live input enters through playerAction, which hands the
 * action to the recorder, if there is one, before applying it. Malformed actions raise LoadError
 * with the action quoted.
 */
#include "app/PlayerInput.h"

#include <string>

#include "app/InputScript.h"
#include "engine/core/AppEvent.h"
#include "engine/core/Engine.h"
#include "engine/data/LoadContext.h"
#include "engine/input/Input.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiInput.h"
#include "game/services/Recorder.h"

namespace vs {

namespace {

using json = nlohmann::json;

[[noreturn]] void bad(const json& action, const std::string& what) { throw LoadError("event " + action.dump() + ": " + what); }

// Place 0 is the verb, so the place in the message is the index in the array.
float coordinate(const json& action, size_t i) {
    if (i >= action.size() || !action[i].is_number()) bad(action, "expected a number at place " + std::to_string(i));
    float v = action[i].get<float>();
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(v >= -100000 && v <= 100000)) bad(action, "a coordinate is out of range");
    return v;
}

// The reference points into `action`, so it is valid only while that value lives unchanged.
const std::string& word(const json& action, size_t i) {
    if (i >= action.size() || !action[i].is_string()) bad(action, "expected text at place " + std::to_string(i));
    return action[i].get_ref<const std::string&>();
}

// A null engine means check only. Validation in each branch therefore has to come before the first
// use of the engine; a test placed after it would be skipped when checking.
void act(Engine* engine, const json& action) {
    if (!action.is_array() || action.empty() || !action[0].is_string()) bad(action, "expected [\"verb\", ...]");
    const std::string& verb = action[0].get_ref<const std::string&>();
    if (verb == "key") {
        const std::string& name = word(action, 1);
        if (name != "R" && name != "left" && name != "right" && name != "up" && name != "escape") bad(action, "unknown key");
        if (action.size() != 3 || !action[2].is_boolean()) bad(action, "expected [\"key\", NAME, true|false]");
        bool down = action[2].get<bool>();
        if (!engine) return;
        engine->module<Input>().setKey(name, down);
        // The arrow keys also work the on-screen controls of the same name, so a key and a finger
        // take the same path. R and escape have no such control here.
        if (name == "left" || name == "right" || name == "up") {
            if (down)
                UiInput::pressControl(*engine, name);
            else
                UiInput::releaseControl(*engine, name);
        }
    } else if (verb == "uikey") {
        const std::string& name = word(action, 1);
        if (engine) UiInput::key(*engine, name);
    } else if (verb == "text") {
        const std::string& text = word(action, 1);
        if (engine) UiInput::textInput(*engine, text);
    } else if (verb == "pointer") {
        const std::string& kind = word(action, 1);
        // Seven places: the verb, the kind, the pointer's id, its x and y, then the width and
        // height of the screen those were measured on.
        if (action.size() != 7 || !action[2].is_number_integer()) bad(action, "expected [\"pointer\", KIND, ID, X, Y, W, H]");
        int id = action[2].get<int>();
        Vec2 at{coordinate(action, 3), coordinate(action, 4)};
        Vec2 screen{coordinate(action, 5), coordinate(action, 6)};
        if (kind != "down" && kind != "move" && kind != "up") bad(action, "a pointer goes down, moves or goes up");
        if (!engine) return;
        if (kind == "down") UiInput::pointerDown(*engine, id, at, screen);
        if (kind == "move") UiInput::pointerMove(*engine, id, at, screen);
        if (kind == "up") UiInput::pointerUp(*engine, id, at, screen);
    } else if (verb == "screen") {
        float w = coordinate(action, 1), h = coordinate(action, 2);
        // Narrower than the range coordinate() allows: both sides must be from 1 to 16384, so a
        // zero or negative size never reaches the engine.
        if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) bad(action, "the screen size is out of range");
        if (engine) engine->setScreenSize({w, h});
    } else if (verb == "app") {
        const std::string& name = word(action, 1);
        // Quitting is not in the list, so an action that names it is refused as unknown.
        for (AppEvent e : {AppEvent::FocusLost, AppEvent::FocusGained, AppEvent::Background, AppEvent::Foreground,
                           AppEvent::ControllerLost, AppEvent::PauseRequested})
            if (name == appEventName(e)) {
                if (engine) engine->appEvent(e);
                return;
            }
        bad(action, "unknown app event");
    } else if (verb == "focus") {
        const std::string& kind = word(action, 1);
        if (action.size() != 6) bad(action, "expected [\"focus\", \"move\"|\"press\", DX, DY, W, H]");
        Vec2 d{coordinate(action, 2), coordinate(action, 3)};
        Vec2 screen{coordinate(action, 4), coordinate(action, 5)};
        if (kind != "move" && kind != "press") bad(action, "the focus moves or is pressed");
        if (!engine) return;
        if (kind == "move") UiFocus::move(*engine, d, screen);
        if (kind == "press") UiFocus::press(*engine, screen);
    } else if (verb == "input") {
        // The line keeps its own rules: parse it as an input file of one line at this frame.
        InputScript line = InputScript::parse("0 " + word(action, 1), "replay");
        if (engine) line.applyFrame(*engine, 0);
    } else {
        bad(action, "unknown verb");
    }
}

}  // namespace

void applyPlayerAction(Engine& engine, const json& action) { act(&engine, action); }
// Passing means the action is well formed; applying it can still fail, for instance when a
// scripted line names a button the scene does not have.
void checkPlayerAction(const json& action) { act(nullptr, action); }

void playerAction(Engine& engine, nlohmann::json action) {
    // Recorded first, so an action that makes the game throw has already been handed to the
    // recorder. applyPlayerAction skips this step, so playing actions back through it does not
    // record them again.
    if (Recorder* recorder = engine.findModule<Recorder>()) recorder->input(action);
    applyPlayerAction(engine, action);
}

}  // namespace vs
