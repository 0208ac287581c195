#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Bullet;
class Generator;
class RigidBody;

// A second controller for the knight, driven by the keys: left and right push him sideways, up
// thrusts him upwards and shows the jet. No ammunition; but he flies only in a run: the start
// menu's arrows move its frame, and a lost run leaves him to fall. Rising is held to maxYSpeed,
// which grows with the floor generator's difficulty; falling is left alone.
class PlayerJetpack : public Component {
public:
    static void describe(Schema<PlayerJetpack>& s);

    Ref<RigidBody> rb;
    float jumpForce = 40;
    float sideForce = 40;
    Vec2 movement{};
    bool movingLeft = false;
    bool movingRight = false;
    float maxYSpeed = 0;
    float minYSpeed = 0;
    Ref<Generator> generator;
    ObjectRef bullets;     // the jet, shown while "up" is held
    bool canMove = false;  // set when the run starts (World::GameStart)
    Ref<Bullet> bullet;    // his defeat: found on his own object

    // For on-screen controls; the key read at the start of every frame overwrites them.
    void MoveLeft() { movingLeft = true; }
    void MoveRight() { movingRight = true; }
    void StopMovingLeft() { movingLeft = false; }
    void StopMovingRight() { movingRight = false; }
    // Faces left (true) or right: a fixed x scale of -1 or +1.
    void Flip(bool flip);

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
};

}  // namespace vs
