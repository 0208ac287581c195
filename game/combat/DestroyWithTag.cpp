#include "game/combat/DestroyWithTag.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace vs {

void DestroyWithTag::describe(Schema<DestroyWithTag>& s) {
    s.field("tag", &DestroyWithTag::tag).field("after", &DestroyWithTag::after);
}

void DestroyWithTag::onTriggerEnter(Collider& other) {
    // A later contact asks for a later removal; the first one has already decided.
    if (other.tag() == tag) engine().destroy(&object(), after);
}

}  // namespace vs
