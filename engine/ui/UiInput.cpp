/*
 * Routes pointers, typed text and keys to widgets. A pointer is hit-tested from the topmost widget
 * down, its pressed state is stored on the canvases, and the widgets remember which pointers hold
 * them between down and up. Typing and keys go to the focused text field. Listeners may hide or
 * remove widgets halfway through, so the pointer calls hold Refs or repeat the hit test after
 * running them. The calls by name skip the hit test.
 */
#include "engine/ui/UiInput.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/Widget.h"

namespace vs {

namespace {
// The right and bottom edges lie outside, so two rectangles that share an edge do not both claim a
// point on it.
bool contains(const Rect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

// Every component of a type, hidden ones too: a press must end even if its widget was hidden.
template <class T>
std::vector<T*> allOf(Engine& engine) {
    std::vector<T*> out;
    engine.forEachComponent([&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
    });
    return out;
}

bool isDown(Engine& engine, int pointer) {
    for (Canvas* c : allOf<Canvas>(engine))
        if (c->pointersDown.count(pointer)) return true;
    return false;
}

// Written to hidden canvases too, so a pointer stays known as down when the screen changes under
// it.
void setDown(Engine& engine, int pointer, bool down) {
    for (Canvas* c : allOf<Canvas>(engine)) {
        if (down)
            c->pointersDown.insert(pointer);
        else
            c->pointersDown.erase(pointer);
    }
}
}  // namespace

// Walks both lists backwards and stops at the first hit. A widget whose takesPointer is false,
// such as a text field that is not interactable, lets the point through to what lies beneath.
Widget* UiInput::widgetAt(Engine& engine, Vec2 p, Vec2 screenSize) {
    const Rect viewport = Canvas::viewportPixels(engine, screenSize);
    const Rect area = Canvas::areaPixels(engine, screenSize);
    const std::vector<Canvas*> canvases = engine.findComponents<Canvas>();
    // Later canvases, and later widgets within one, are drawn on top.
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        if (!(*c)->enabled) continue;
        const std::vector<Widget*> widgets = (*c)->widgets();
        for (auto w = widgets.rbegin(); w != widgets.rend(); ++w)
            if ((*w)->enabled && (*w)->takesPointer() && contains(Canvas::place(**w, viewport, &area).rect, p)) return *w;
    }
    return nullptr;
}

TextInput* UiInput::focusedTextInput(Engine& engine) {
    for (TextInput* t : engine.findComponents<TextInput>())
        if (t->focused()) return t;
    return nullptr;
}

bool UiInput::pointerDown(Engine& engine, int pointer, Vec2 p, Vec2 screenSize) {
    // Recorded before the hit test and whatever its result, so a finger that lands on empty space
    // can still slide onto a control.
    setDown(engine, pointer, true);
    UiFocus::clear(engine);  // the pointer took over from the keys: here, so a replay does the same
    Ref<Widget> hit(widgetAt(engine, p, screenSize));
    // Pressing the focused field itself keeps its edit going; pressing anywhere else ends it,
    // empty space included.
    for (TextInput* t : allOf<TextInput>(engine))
        if (t->focused() && t != hit.get()) t->endEdit();
    // An onEndEdit may have hidden what the pointer landed on.
    Widget* w = hit.get();
    if (!w || !w->object().active()) return false;
    if (auto* control = dynamic_cast<OnScreenControl*>(w))
        control->pointerEntered(pointer);
    else
        w->addPointer(pointer);
    return true;
}

bool UiInput::pointerMove(Engine& engine, int pointer, Vec2 p, Vec2 screenSize) {
    if (!isDown(engine, pointer)) return false;  // a hovering mouse presses nothing
    // The control being left is released before the new one is entered, so sliding between two
    // does not hold both with one pointer.
    Widget* hit = widgetAt(engine, p, screenSize);
    for (OnScreenControl* c : allOf<OnScreenControl>(engine))
        if (c != hit && c->heldBy(pointer)) c->pointerLeft(pointer);
    // An onRelease may have changed what lies under the pointer: look again.
    hit = widgetAt(engine, p, screenSize);
    // Sliding enters on-screen controls only; a button or a text field has to be pressed directly.
    if (auto* control = dynamic_cast<OnScreenControl*>(hit))
        if (!control->heldBy(pointer)) control->pointerEntered(pointer);
    return hit != nullptr;
}

bool UiInput::pointerUp(Engine& engine, int pointer, Vec2 p, Vec2 screenSize) {
    setDown(engine, pointer, false);
    Widget* hit = widgetAt(engine, p, screenSize);
    // Clicks and focus changes wait until the loop is over, because they run listeners and the
    // loop walks plain pointers.
    std::vector<Ref<Button>> clicked;
    std::vector<Ref<TextInput>> focused;
    for (Widget* w : allOf<Widget>(engine)) {
        if (!w->heldBy(pointer)) continue;
        if (auto* control = dynamic_cast<OnScreenControl*>(w)) {
            control->pointerLeft(pointer);
            continue;
        }
        w->removePointer(pointer);
        // A click needs the press and the lift on the same widget: down on one button and up on
        // another clicks neither, but the first is still let go.
        if (w != hit) continue;
        if (auto* b = dynamic_cast<Button*>(w)) clicked.emplace_back(b);
        if (auto* t = dynamic_cast<TextInput*>(w)) focused.emplace_back(t);
    }
    for (Ref<TextInput>& t : focused)
        if (TextInput* field = t.get()) field->focus();
    // Looked up again, since an onRelease run in the loop may have removed the button or turned it
    // off.
    for (Ref<Button>& b : clicked)
        if (Button* button = b.get(); button && button->interactable) button->click();
    return hit != nullptr;
}

// True means that a field received the text, even when it was full and nothing changed.
bool UiInput::textInput(Engine& engine, std::string_view utf8) {
    TextInput* field = focusedTextInput(engine);
    if (!field) return false;
    field->append(utf8);
    return true;
}

// Backspace counts as used even on an empty field. Other names return false, which leaves them to
// the caller.
bool UiInput::key(Engine& engine, std::string_view name) {
    TextInput* field = focusedTextInput(engine);
    if (!field) return false;
    if (name == "backspace") {
        field->backspace();
        return true;
    }
    if (name == "return") {
        field->submit();
        return true;
    }
    if (name == "escape") {
        field->cancel();
        return true;
    }
    return false;
}

// Clicks the first usable match and stops. It does not ask whether another widget covers the
// button, as a pointer press would.
bool UiInput::clickButton(Engine& engine, std::string_view objectName) {
    for (Button* b : engine.findComponents<Button>()) {
        if (b->object().name != objectName || !b->enabled || !b->interactable) continue;
        b->click();
        return true;
    }
    return false;
}

// Unlike clickButton, this presses each usable control of that name.
bool UiInput::pressControl(Engine& engine, std::string_view controlName) {
    bool any = false;
    for (OnScreenControl* c : engine.findComponents<OnScreenControl>()) {
        if (c->control != controlName || !c->enabled || !c->interactable) continue;
        c->press();
        any = true;
    }
    return any;
}

bool UiInput::releaseControl(Engine& engine, std::string_view controlName) {
    bool any = false;
    // Looks at hidden controls too and ignores enabled and interactable, so a control that was
    // hidden or turned off while pressed can still be released.
    for (OnScreenControl* c : allOf<OnScreenControl>(engine)) {
        if (c->control != controlName) continue;
        c->release();
        any = true;
    }
    return any;
}

bool UiInput::typeText(Engine& engine, std::string_view text) {
    TextInput* field = focusedTextInput(engine);
    if (!field) {
        std::vector<TextInput*> fields = engine.findComponents<TextInput>();
        if (fields.empty()) return false;
        field = fields.front();
    }
    // The fallback field gets the text without taking focus, so no onEndEdit follows from this
    // call. As in textInput, true does not promise that the text changed.
    field->append(text);
    return true;
}

}  // namespace vs
