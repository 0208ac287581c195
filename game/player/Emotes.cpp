/*
 * Trigger contacts change only the isOpen flag, and the physics step copies it to the animator's
 * object, so the bubble shows or hides at the step after the flag changes.
 */
#include "game/player/Emotes.h"

#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"

namespace vs {

void Emotes::describe(Schema<Emotes>& s) {
    s.field("openTag", &Emotes::openTag).field("closeTag", &Emotes::closeTag);
    s.field("isOpen", &Emotes::isOpen).field("animator", &Emotes::animator);
}

void Emotes::onPhysicsStep() {
    if (Animator* a = animator.get()) a->object().setActive(isOpen);
}

void Emotes::onTriggerEnter(Collider& other) {
    const std::string& tag = other.tag();
    if (tag == openTag) isOpen = true;
    if (tag == closeTag) isOpen = false;
}

}  // namespace vs
