#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Animator;
class PatternGenerator;

// Walks an enemy back and forth along its own x axis, turning at ledge ends (unless it flies) and
// at walls, faster as the climb gets harder.
class Patrol : public Component {
public:
    static void describe(Schema<Patrol>& s);

    float speed = 1;
    float minSpeed = 0;
    bool movingRight = true;
    ObjectRef groundDetection;  // the probe point, ahead of the feet and outside the own collider
    int layerMask = 0;          // computed at start
    Ref<PatternGenerator> generator;
    Ref<Animator> animator;
    bool isFlying = false;

    // speed × the generator's difficulty (speed alone without one), never below minSpeed.
    float effectiveSpeed() const;

    void onStart() override;
    void onPhysicsStep() override;

private:
    void turn();
};

}  // namespace vs
