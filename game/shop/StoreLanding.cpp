/*
 * Walks the knight into a store when he touches one of its landings. The trigger hands the
 * controller a fixed sideways velocity, then destroys the landings that share the touched one's
 * parent.
 */
#include "game/shop/StoreLanding.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/player/CharacterController2D.h"

namespace vs {

void StoreLanding::describe(Schema<StoreLanding>& s) {
    s.field("controller2D", &StoreLanding::controller2D).field("walkSpeed", &StoreLanding::walkSpeed);
}

namespace {

bool isLanding(const Object& o) { return o.tag == "StoreLandingRight" || o.tag == "StoreLandingLeft"; }

}  // namespace

// Takes the controller from this same object, replacing whatever the field held.
void StoreLanding::onStart() { controller2D = object().get<CharacterController2D>(); }

void StoreLanding::onTriggerEnter(Collider& other) {
    Object& landing = other.object();
    // A landing already on its way out has been used.
    if (!isLanding(landing) || landing.destroyPending()) return;
    if (CharacterController2D* c = controller2D.get()) {
        // The current vertical speed is kept, so a falling knight goes on falling as he is sent
        // sideways.
        float vy = c->m_Rigidbody2D ? c->m_Rigidbody2D->velocity().y : 0.0f;
        float direction = landing.tag == "StoreLandingRight" ? 1.0f : -1.0f;
        c->canMove = false;
        c->staticVelocity = {direction * walkSpeed, vy};
    }
    // A landing without a parent has no siblings to look for, so it goes alone.
    Object* store = landing.transform.parent();
    if (!store) {
        engine().destroy(&landing);
        return;
    }
    for (Object* child : store->transform.children())
        if (isLanding(*child)) engine().destroy(child);
}

}  // namespace vs
