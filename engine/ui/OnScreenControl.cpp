/*
 * Turns pointers and scripted calls into one held state with paired press and release events.
 * Pointers are gathered in the widget's set, while held_ decides whether an event is due.
 */
#include "engine/ui/OnScreenControl.h"

#include "engine/data/Schema.h"
#include "engine/ui/UiPainter.h"

namespace vs {

void OnScreenControl::describe(Schema<OnScreenControl>& s) {
    describeWidget(s);
    s.field("control", &OnScreenControl::control).field("onPress", &OnScreenControl::onPress);
    s.field("onRelease", &OnScreenControl::onRelease).field("sprite", &OnScreenControl::sprite);
    s.field("pressedColor", &OnScreenControl::pressedColor).field("interactable", &OnScreenControl::interactable);
    s.op("Press", &OnScreenControl::press).op("Release", &OnScreenControl::release);
}

void OnScreenControl::press() {
    if (held_ || !object().active()) return;
    // Set before the event runs, so a handler that calls press() again returns at once; release()
    // clears it first likewise.
    held_ = true;
    onPress.invoke();
}

void OnScreenControl::release() {
    // Comes before the held_ test so that the pointers are dropped even when nothing was pressed.
    clearPointers();
    if (!held_) return;
    held_ = false;
    onRelease.invoke();
}

void OnScreenControl::pointerEntered(int pointer) {
    addPointer(pointer);
    press();
}

void OnScreenControl::pointerLeft(int pointer) {
    // With pointers 1 and 2 on the control, 1 leaving changes nothing and 2 leaving releases it.
    if (removePointer(pointer) && pointers().empty()) release();
}

void OnScreenControl::draw(UiPainter& painter, const Rect& rectPx, float) {
    Color c = color;
    if (held_) c = pressedColor.a > 0 ? pressedColor : Color{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
    if (!interactable) c.a *= 0.5f;
    painter.box(rectPx, sprite, c);
}

}  // namespace vs
