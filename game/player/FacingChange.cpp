#include "game/player/FacingChange.h"

namespace vs {

void FacingChange::describe(Schema<FacingChange>& s) {
    s.field("reverse", &FacingChange::reverse).field("initialScale", &FacingChange::initialScale);
}

void FacingChange::onStart() { initialScale = transform().localScale(); }

void FacingChange::onLateFrame() {
    bool right = transform().localPosition().x > kMiddle;
    float x = right != reverse ? initialScale.x : -initialScale.x;
    // Only x changes: the y and z scales stay as the object was made, so it is never squashed.
    transform().setLocalScale({x, initialScale.y, initialScale.z});
}

}  // namespace vs
