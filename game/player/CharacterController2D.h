#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Event.h"
#include "engine/data/Schema.h"
#include "game/camera/CameraControl.h"

namespace vs {

class Animator;
class AudioSource;
class Bullet;
class RigidBody;

// The knight's controller. He has no jump button: while a control is held and the shot timer
// allows, he fires downward, and the shot throws him up and towards the held side.
class CharacterController2D : public Component {
public:
    static void describe(Schema<CharacterController2D>& s);
    static constexpr float k_GroundedRadius = 0.2f;

    float m_JumpForce = 400;
    float runCycleSpeed = 3;      // sideways units per second that play the run cycle at speed 1
    float sideForceShare = 0.5f;  // the shot's sideways force, as a share of m_JumpForce
    bool m_AirControl = false;
    LayerMask m_WhatIsGround;
    ObjectRef m_GroundCheck;
    bool m_Grounded = false;
    Ref<RigidBody> m_Rigidbody2D;
    bool m_FacingRight = true;
    float shotTimer = 0;
    float shotPeriod = 0.25f;
    Ref<Animator> animator;
    TemplateRef projectile;
    Ref<Bullet> bullet;
    AudioClip jumpSound;
    Ref<AudioSource> source;
    Ref<CameraControl> cameraControl;
    ShakeStrength shotShake{0.05f, 5, 25};  // the light kick of every shot
    bool pressingLeft = false;
    bool pressingRight = false;
    bool shootFlame = true;
    TemplateRef flamePrefab;
    float flameOffset = 0.4f;  // the flame starts this far behind the knight, opposite the shot
    float flameSpeed = 8;      // units per second, away from the shot's side
    int bulletChain = 1;
    float loseCheckDelay = 1;           // seconds an empty gun waits before the ground check
    float projectileLifeStep = 0.405f;  // seconds of projectile life per bulletChain
    Vec2 projectileForce{0, -200};      // pushes each projectile of the fan down at the next step
    // Sideways slowing, in units per second squared, while he stands: a landing stops within
    // v² / (2 × groundBrake) of where he touched down instead of sliding him off the ledge.
    float groundBrake = 0;
    bool canMove = false;
    bool inLosingScreen = false;
    Vec2 staticVelocity{};
    Event OnLandEvent;
    // Raised when a tap ends without a shot: the gun was not ready, or it is empty.
    Event OnRefusedTap;
    // Raised when a press finds the gun empty.
    Event OnEmptyTap;

    void PressingLeft() { pressingLeft = true; }
    void PressingRight() { pressingRight = true; }
    void StopPressingLeft() { pressingLeft = false; }
    void StopPressingRight() { pressingRight = false; }
    void Move(float move, bool jump);
    void ShootProjectile(float move);
    void GenerateFlame(float move);
    void Flip();
    Routine checkLose();
    void ReduceShootCooldown(float cooldown) { shotPeriod -= cooldown; }

    void onCreate() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    void watchTaps(bool fired);
    bool heldBefore_ = false;   // a control was held in the last frame
    bool firedInHold_ = false;  // and the gun fired while it was
};

}  // namespace vs
