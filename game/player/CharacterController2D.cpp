/*
 * Moves the knight by the recoil of his gun and decides when an empty gun ends the run. The
 * physics step finds out whether he stands on ground and brakes him there; the frame step reads
 * the pressed sides, runs the shot timer and passes a direction and a shot flag to Move. A shot in
 * Move launches him, spends a bullet and spawns projectiles and flame. While canMove is false,
 * staticVelocity drives him instead, and inLosingScreen stops the frame step altogether. The
 * Bullet component holds the ammunition and the `lost` flag that onFrame and checkLose share.
 */
#include "game/player/CharacterController2D.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "game/combat/Bullet.h"
#include "game/shop/StoreLanding.h"

namespace vs {

void CharacterController2D::describe(Schema<CharacterController2D>& s) {
    s.field("m_JumpForce", &CharacterController2D::m_JumpForce).field("m_AirControl", &CharacterController2D::m_AirControl);
    s.field("runCycleSpeed", &CharacterController2D::runCycleSpeed);
    s.field("sideForceShare", &CharacterController2D::sideForceShare).field("shotShake", &CharacterController2D::shotShake);
    s.field("m_WhatIsGround", &CharacterController2D::m_WhatIsGround);
    s.field("m_GroundCheck", &CharacterController2D::m_GroundCheck).field("m_Grounded", &CharacterController2D::m_Grounded);
    s.field("m_FacingRight", &CharacterController2D::m_FacingRight).field("shotTimer", &CharacterController2D::shotTimer);
    s.field("shotPeriod", &CharacterController2D::shotPeriod).field("animator", &CharacterController2D::animator);
    s.field("projectile", &CharacterController2D::projectile).field("jumpSound", &CharacterController2D::jumpSound);
    s.field("cameraControl", &CharacterController2D::cameraControl);
    s.field("pressingLeft", &CharacterController2D::pressingLeft).field("pressingRight", &CharacterController2D::pressingRight);
    s.field("shootFlame", &CharacterController2D::shootFlame).field("flamePrefab", &CharacterController2D::flamePrefab);
    s.field("flameOffset", &CharacterController2D::flameOffset).field("flameSpeed", &CharacterController2D::flameSpeed);
    s.field("bulletChain", &CharacterController2D::bulletChain, inRange<0, 100>)
        .field("canMove", &CharacterController2D::canMove);
    s.field("projectileLifeStep", &CharacterController2D::projectileLifeStep);
    s.field("projectileForce", &CharacterController2D::projectileForce);
    s.field("loseCheckDelay", &CharacterController2D::loseCheckDelay).field("groundBrake", &CharacterController2D::groundBrake);
    s.field("OnRefusedTap", &CharacterController2D::OnRefusedTap).field("OnEmptyTap", &CharacterController2D::OnEmptyTap);
    s.field("inLosingScreen", &CharacterController2D::inLosingScreen);
    s.field("staticVelocity", &CharacterController2D::staticVelocity).field("OnLandEvent", &CharacterController2D::OnLandEvent);
    s.op("PressingLeft", &CharacterController2D::PressingLeft).op("PressingRight", &CharacterController2D::PressingRight);
    s.op("StopPressingLeft", &CharacterController2D::StopPressingLeft);
    s.op("StopPressingRight", &CharacterController2D::StopPressingRight);
    s.op("Flip", &CharacterController2D::Flip).op("ReduceShootCooldown", &CharacterController2D::ReduceShootCooldown);
}

void CharacterController2D::onCreate() {
    m_Rigidbody2D = object().get<RigidBody>();
    bullet = object().get<Bullet>();
    source = object().get<AudioSource>();
    // Overrides whatever value it held, so taps do nothing until other code sets it to true.
    canMove = false;
}

void CharacterController2D::onPhysicsStep() {
    bool wasGrounded = m_Grounded;
    // Worked out afresh at each step; with no ground check object he simply counts as airborne.
    m_Grounded = false;
    Object* check = m_GroundCheck.get();
    if (!check) return;
    for (Collider* c :
         engine().module<Physics>().overlapCircle(check->transform.position().xy(), k_GroundedRadius, m_WhatIsGround.bits)) {
        // His own collider can lie inside the circle, and counting it would keep him grounded in
        // mid-air.
        if (&c->object() == &object()) continue;
        m_Grounded = true;
        if (!wasGrounded) OnLandEvent.invoke();  // once per collider in the landing step
    }
    // Friction under his feet: a shot's own step (still rising) is left alone.
    RigidBody* rb = m_Rigidbody2D.get();
    if (m_Grounded && canMove && !inLosingScreen && groundBrake > 0 && rb) {
        Vec2 v = rb->velocity();
        if (v.y < 0.5f && v.x != 0.0f) {
            // Slows him by a fixed amount per step and stops at exactly 0 instead of pushing him
            // backwards. With groundBrake 20 and a step of 0.02 s the cut is 0.4: -3 becomes -2.6,
            // and 0.3 becomes 0. Move relies on that exact 0 to end the running animation.
            const float slowed = std::max(std::fabs(v.x) - groundBrake * engine().time().stepDelta(), 0.0f);
            rb->setVelocity({std::copysign(slowed, v.x), v.y});
        }
    }
}

// Follows one hold from press to release, across frames. A press with no bullets invokes
// OnEmptyTap at once; a release after a hold in which no shot was fired invokes OnRefusedTap, for
// example a short tap while shotTimer is still running. Changing sides without a frame in between
// counts as the same hold.
void CharacterController2D::watchTaps(bool fired) {
    const bool held = pressingLeft || pressingRight;
    if (held && !heldBefore_) {
        firedInHold_ = false;
        if (bullet && bullet->bullets <= 0) OnEmptyTap.invoke();
    }
    firedInHold_ = firedInHold_ || fired;
    if (!held && heldBefore_ && !firedInHold_) OnRefusedTap.invoke();
    heldBefore_ = held;
}

void CharacterController2D::onFrame() {
    if (inLosingScreen) return;
    if (canMove) {
        // Cleared while he is under control, so an old value cannot carry him off when canMove
        // next turns false.
        staticVelocity = {0, 0};
        Bullet& b = *bullet;
        if (b.lost) {
            // Runs before the lines below because Move sets the animator's speed and "Running"
            // itself, and the dying animation needs both overridden.
            Move(0, false);
            if (Animator* a = animator.get()) {
                a->speed = 1;
                a->setBool("Running", false);
                a->setBool("Shooting", false);
                a->setBool("Damaged", false);
                a->play("player_dying");
            }
            return;
        }
        bool jump = false;
        // The exact comparison works because the countdown below is clamped to 0. Holding a side
        // keeps firing: with shotPeriod 0.25 and frames of 0.1 s, the timer ends the frames at
        // 0.15, 0.05 and 0, and the fourth frame shoots again.
        if ((pressingLeft || pressingRight) && shotTimer == 0.0f && b.bullets >= 1) {
            shotTimer = shotPeriod;
            jump = true;
        }
        // The timer also runs down in the frame of the shot.
        if (shotTimer > 0) shotTimer = std::max(shotTimer - engine().time().frameDelta(), 0.0f);
        // Has to come before Move, which spends the bullet; otherwise the press that fires the
        // last round would be reported as an empty tap.
        watchTaps(jump);
        // Tested before this frame's shot uses its bullet: checks start the frame after the last.
        // On a store's ledge an empty gun walks him in, as a tap toward the door would.
        if (b.bullets == 0) {
            StoreLanding* door = object().get<StoreLanding>();
            if (!jump && door && door->walkInFromLedge()) return;
            // Started again in each frame the gun is empty, so several checks can be waiting at
            // once. A check that finds him airborne gives up, and a later one decides after he
            // lands.
            start(checkLose());
        }
        // Left wins when both sides are held.
        float move = pressingLeft ? -1.0f : (pressingRight ? 1.0f : 0.0f);
        if (Animator* a = animator.get()) a->setBool("Shooting", jump);
        Move(move, jump);
        return;
    }
    // Speeds below about 0.00001 count as standing still, and the body is then left alone.
    if (staticVelocity.lengthSquared() < 1e-10f) return;
    RigidBody& rb = *m_Rigidbody2D;
    // Only the horizontal speed is replaced, so he goes on falling or rising as before.
    rb.setVelocity({staticVelocity.x, rb.velocity().y});
    Move(staticVelocity.x, false);
}

// Turns him, picks the animation and, when `jump` is set, fires. A direction without `jump` gives
// no push: under the player's control, his sideways motion comes from the shots.
void CharacterController2D::Move(float move, bool jump) {
    if (m_Grounded || m_AirControl) {
        if ((move > 0 && !m_FacingRight) || (move < 0 && m_FacingRight)) Flip();
    }
    RigidBody& rb = *m_Rigidbody2D;
    if (Animator* a = animator.get()) {
        if (m_Grounded) {
            a->setBool("Falling", false);
            float vx = rb.velocity().x;
            if (vx == 0.0f) {
                a->setBool("Running", false);
                a->speed = 1;
            } else {
                a->setBool("Running", true);
                // runCycleSpeed is the ground speed at which the animation plays at its normal
                // rate: at 4, a speed of 6 plays it 1.5 times as fast.
                a->speed = std::fabs(vx) / runCycleSpeed;
            }
        } else {
            a->speed = 1;
            a->setBool("Running", false);
            a->setBool("Falling", true);
        }
    }
    if (move != 0 && jump) {
        // Stopping him first makes each shot launch him alike, whether he was falling or rising.
        // With m_JumpForce 400, sideForceShare 0.5 and a press to the left, the force is (-200,
        // 400).
        rb.setVelocity({0, 0});
        m_Grounded = false;
        rb.addForce({m_JumpForce * sideForceShare * move, m_JumpForce});
        if (CameraControl* cam = cameraControl.get()) cam->Shake(shotShake.intensity, shotShake.shakes, shotShake.speed);
        ShootProjectile(move);
    }
}

void CharacterController2D::ShootProjectile(float move) {
    if (AudioSource* s = source.get()) {
        s->clip = jumpSound;
        s->play();
    }
    // One shot costs one bullet, however many projectiles it spawns.
    bullet->RemoveBullets(1);
    Vec3 p = transform().position();
    int n = bullet->numberOfProjectiles;
    int h = n / 2;
    if (projectile.valid()) {
        for (int i = 0; i < n; ++i) {
            // A single projectile has h = 0 and leaves from his own position; three have h = 1 and
            // leave at x offsets -1, 0 and 1.
            Object* shot = engine().spawn(*projectile.templ, {p.x + static_cast<float>((i - 1) * h), p.y, p.z});
            if (auto* rb = shot->get<RigidBody>()) rb->addForce(projectileForce);
            // The lifetime grows with bulletChain: 3 at a projectileLifeStep of 0.2 gives 0.6
            // seconds.
            engine().destroy(shot, static_cast<float>(bulletChain) * projectileLifeStep);
        }
    }
    if (shootFlame) GenerateFlame(move);
}

void CharacterController2D::GenerateFlame(float move) {
    if (!flamePrefab.valid()) return;
    Vec3 p = transform().position();
    // The flame starts on the side away from `move` but travels with it: for a shot to the right
    // at x = 2 with flameOffset 0.5, it appears at 1.5 and moves right when flameSpeed is
    // positive.
    float d = move > 0 ? -flameOffset : flameOffset;
    Object* flame = engine().spawn(*flamePrefab.templ, {p.x + d, p.y, 0});
    if (move > 0) flame->transform.setLocalScale({-1, 1, 0});
    if (auto* rb = flame->get<RigidBody>()) rb->setVelocity({move > 0 ? flameSpeed : -flameSpeed, 0});
}

void CharacterController2D::Flip() {
    // The flag and the sign of the x scale change together; turning him by the scale alone would
    // make Move flip him the wrong way.
    m_FacingRight = !m_FacingRight;
    Vec3 s = transform().localScale();
    transform().setLocalScale({-s.x, s.y, s.z});
}

Routine CharacterController2D::checkLose() {
    // The state is read after the wait, so a refill that arrives in the meantime cancels the
    // defeat.
    co_await seconds(loseCheckDelay);
    Bullet& b = *bullet;
    if (b.lost) co_return;
    // Walking into a store (or standing on its ledge) is a refill on its way, not a defeat.
    const StoreLanding* door = object().get<StoreLanding>();
    if (m_Grounded && b.bullets <= 0 && canMove && !(door && door->standsAtStoreDoor())) {
        // Set before TryLose starts, so the other waiting checks see it and leave, and the defeat
        // is started only once.
        b.lost = true;
        start(b.TryLose(LoseReason::OutOfBullets));
    }
}

}  // namespace vs
