/*
 * Queues an object's timed destruction at its start, and spawns a row of template copies as
 * children.
 */
#include "engine/behaviours/Lifetime.h"

#include "engine/core/Engine.h"

namespace vs {

void Lifetime::onStart() { engine().destroy(&object(), seconds); }

void Repeat::onCreate() {
    if (!templ.valid()) return;
    Vec3 origin = transform().position();
    for (int i = 0; i < count; ++i) {
        // From x 2 with step 1.5, copies stand at 2, 3.5, 5.
        Vec3 p{origin.x + step.x * static_cast<float>(i), origin.y + step.y * static_cast<float>(i), origin.z};
        engine().spawn(*templ.templ, p, &object());
    }
}

}  // namespace vs
