/*
 * Turns contacts with "Enemy" objects into lost hearts, with shake, sound, vibration and effects
 * for each hit. canLoseHeart closes at a hit and heartLoseCd reopens it after the cooldown, so
 * contacts in between cost nothing. At zero hearts the defeat passes to Bullet's TryLose, and
 * Bullet's ContinueGame refills through addHearts.
 */
#include "game/combat/Hearts.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Vibration.h"
#include "engine/render/Animator.h"
#include "game/camera/CameraControl.h"
#include "game/combat/Bullet.h"
#include "game/combat/Splatter.h"
#include "game/player/CharacterController2D.h"

namespace vs {

void Hearts::describe(Schema<Hearts>& s) {
    s.field("currentHearts", &Hearts::currentHearts, inRange<0, 100>).field("maxHearts", &Hearts::maxHearts, inRange<0, 100>);
    s.field("heartImages", &Hearts::heartImages).field("bullet", &Hearts::bullet);
    s.field("heartLosingCooldown", &Hearts::heartLosingCooldown).field("canLoseHeart", &Hearts::canLoseHeart);
    s.field("characterController2D", &Hearts::characterController2D);
    s.field("splatter", &Hearts::splatter).field("hitPe", &Hearts::hitPe).field("hitSound", &Hearts::hitSound);
    s.field("hitSource", &Hearts::hitSource).field("hitShake", &Hearts::hitShake);
    s.op("addHearts", &Hearts::addHearts);
}

// A run starts with full hearts, whatever count the scene stored.
void Hearts::onStart() { currentHearts = maxHearts; }

// Image i shows while more than i hearts are left: with 2 hearts, image 1 is on and image 2 is
// off.
void Hearts::redrawImages() {
    // Image 0 stays as the scene shows it.
    for (int i = static_cast<int>(heartImages.size()) - 1; i >= 1; --i)
        if (Object* o = heartImages[static_cast<size_t>(i)].get()) o->setActive(i < currentHearts);
}

void Hearts::onTriggerEnter(Collider& other) {
    if (other.tag() != "Enemy" || !canLoseHeart) return;
    CharacterController2D* controller = characterController2D.get();
    // A lost or losing knight stands frozen: an enemy walking through him costs nothing more.
    if ((controller && controller->inLosingScreen) || (bullet && bullet->lost)) return;
    // Closed before anything else happens, so a second enemy touched in the same step takes no
    // further heart.
    canLoseHeart = false;
    if (currentHearts > 0) --currentHearts;
    // The jetpack knight has no shot controller: he is hit all the same, without the kick.
    if (controller) {
        if (CameraControl* cam = controller->cameraControl.get()) cam->Shake(hitShake.intensity, hitShake.shakes, hitShake.speed);
        if (Animator* a = controller->animator.get()) a->setBool("Damaged", true);
    }
    redrawImages();
    vibrate(engine().settings(), 120);  // a hit is felt in the hand, where the phone allows
    AudioSource* source = hitSource ? hitSource.get() : object().get<AudioSource>();
    if (source && hitSound.valid()) {
        source->clip = hitSound;
        source->play();
    }
    Vec3 p = transform().position();
    if (hitPe.valid()) engine().spawn(*hitPe.templ, p);
    spawnSplatter(engine(), splatter, p);
    if (currentHearts <= 0) {
        // TryLose only creates the routine; start runs it on this component.
        start(bullet->TryLose(LoseReason::OutOfHearts));
    }
    // The cooldown runs after the last heart too, so that a continued knight can be hit again and
    // "Damaged" does not stay set.
    start(heartLoseCd());
}

Routine Hearts::heartLoseCd() {
    co_await seconds(heartLosingCooldown);
    canLoseHeart = true;
    if (CharacterController2D* controller = characterController2D.get())
        if (Animator* a = controller->animator.get()) a->setBool("Damaged", false);
}

// Stops at the maximum: 2 of 3 plus 5 gives 3. A num of zero or less adds nothing but still
// redraws the images.
void Hearts::addHearts(int num) {
    for (int i = 0; i < num; ++i) {
        if (currentHearts + 1 > maxHearts) break;
        ++currentHearts;
    }
    redrawImages();
}

}  // namespace vs
