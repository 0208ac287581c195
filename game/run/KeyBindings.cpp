/*
 * Shows the key bound to each action and lets the player ask for a new one. Rebind only names the
 * waiting action to the input module; no key is captured here. The rows are redrawn on every frame
 * while the panel is active, which is how a changed binding or an ended wait reaches the screen.
 */
#include "game/run/KeyBindings.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/KeyMap.h"
#include "engine/ui/Text.h"

namespace vs {

void KeyBindings::Row::describe(Schema<Row>& s) { s.field("action", &Row::action).field("text", &Row::text); }

void KeyBindings::describe(Schema<KeyBindings>& s) {
    s.field("panel", &KeyBindings::panel).field("openedFrom", &KeyBindings::openedFrom).field("rows", &KeyBindings::rows);
    s.op("Open", &KeyBindings::Open).op("Close", &KeyBindings::Close).op("Rebind", &KeyBindings::Rebind);
}

void KeyBindings::Open() {
    if (Object* p = panel.get()) p->setActive(true);
    if (Object* under = openedFrom.get()) under->setActive(false);
    showKeys();
}

void KeyBindings::Close() {
    // Cleared even when the panel is already hidden, so that no action is left waiting for a key.
    engine().module<Input>().rebinding.clear();
    // The settings panel comes back only if this one was showing; a Close with nothing open must
    // not bring it up.
    if (Object* p = panel.get(); p && p->activeSelf()) {
        p->setActive(false);
        if (Object* under = openedFrom.get()) under->setActive(true);
    }
}

void KeyBindings::Rebind(std::string action) {
    engine().module<Input>().rebinding = action;
    showKeys();
}

void KeyBindings::onFrame() {
    if (Object* p = panel.get(); p && p->active()) showKeys();
}

void KeyBindings::showKeys() {
    const std::string& waiting = engine().module<Input>().rebinding;
    for (const Row& r : rows)
        if (Text* t = r.text.get()) {
            SDL_Keycode k = KeyMap::key(engine().settings(), r.action);
            t->text = r.action == waiting ? "press a key" : (k == SDLK_UNKNOWN ? "-" : SDL_GetKeyName(k));
        }
}

}  // namespace vs
