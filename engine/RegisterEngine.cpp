/*
 * Puts the engine's own component types into the one global registry under the names given here:
 * physics and behaviour types directly, the rendering, sample, UI and audio ones through a
 * function of their own.
 */
#include "engine/RegisterEngine.h"

#include "engine/audio/RegisterAudio.h"
#include "engine/behaviours/KeyPress.h"
#include "engine/behaviours/Lifetime.h"
#include "engine/behaviours/SceneSwitch.h"
#include "engine/data/Schema.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RegisterRender.h"
#include "engine/samples/Samples.h"
#include "engine/ui/RegisterUi.h"

namespace vs {

void registerEngineTypes() {
    // Set before the adds, so a repeated call, even one made from inside them, returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    r.add<RigidBody>("RigidBody");
    r.add<BoxCollider>("BoxCollider");
    r.add<CircleCollider>("CircleCollider");
    r.add<Lifetime>("Lifetime");
    r.add<Repeat>("Repeat");
    r.add<SceneSwitch>("SceneSwitch");
    r.add<KeyPress>("KeyPress");
    registerRenderTypes();
    registerSampleTypes();
    registerUiTypes();
    registerAudioTypes();
}

}  // namespace vs
