#include "game/player/PlayerJetpack.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/Bullet.h"
#include "game/level/Generator.h"

namespace vs {

void PlayerJetpack::describe(Schema<PlayerJetpack>& s) {
    s.field("rb", &PlayerJetpack::rb).field("jumpForce", &PlayerJetpack::jumpForce);
    s.field("sideForce", &PlayerJetpack::sideForce).field("movement", &PlayerJetpack::movement);
    s.field("movingLeft", &PlayerJetpack::movingLeft).field("movingRight", &PlayerJetpack::movingRight);
    s.field("maxYSpeed", &PlayerJetpack::maxYSpeed).field("minYSpeed", &PlayerJetpack::minYSpeed);
    s.field("generator", &PlayerJetpack::generator).field("bullets", &PlayerJetpack::bullets);
    s.op("MoveLeft", &PlayerJetpack::MoveLeft).op("MoveRight", &PlayerJetpack::MoveRight);
    s.op("StopMovingLeft", &PlayerJetpack::StopMovingLeft).op("StopMovingRight", &PlayerJetpack::StopMovingRight);
    s.field("canMove", &PlayerJetpack::canMove).field("bullet", &PlayerJetpack::bullet);
    s.op("Flip", &PlayerJetpack::Flip);
}

void PlayerJetpack::onStart() {
    rb = object().get<RigidBody>();
    if (!bullet) bullet = object().get<Bullet>();
}

void PlayerJetpack::onFrame() {
    const Input& input = engine().module<Input>();
    // Before the run starts and once it is lost the keys are the menus', not the jet's.
    const Bullet* defeat = bullet.get();
    bool flying = canMove && !(defeat && defeat->defeated());
    movingLeft = flying && input.key("left");
    movingRight = flying && input.key("right");
    bool up = flying && input.key("up");
    movement = {0, 0};
    if (movingLeft && !movingRight) movement.x = -1;
    if (movingRight && !movingLeft) movement.x = 1;
    movement.y = up ? 1.0f : 0.0f;
    if (Object* jet = bullets.get()) jet->setActive(up);
    if (movement.x != 0) Flip(movement.x < 0);
}

void PlayerJetpack::Flip(bool flip) {
    Vec3 s = transform().localScale();
    transform().setLocalScale({flip ? -1.0f : 1.0f, s.y, s.z});
}

void PlayerJetpack::onPhysicsStep() {
    float difficulty = generator ? generator->difficulty : 0.0f;
    maxYSpeed = difficulty < minYSpeed ? minYSpeed : difficulty;
    RigidBody* body = rb.get();
    if (!body) return;
    // The limit holds rising only: a cap on falling too would stop him ever coming down.
    Vec2 v = body->velocity();
    if (v.y > maxYSpeed) body->setVelocity({v.x, v.y = maxYSpeed});
    // The thrust acts during the coming step: it is held to what leaves him at the limit after
    // it, gravity included, so the cap holds while he thrusts too.
    float thrust = movement.y != 0 ? movement.y * jumpForce : 0.0f;
    if (thrust > 0 && body->mass > 0) {
        float gravity = engine().module<Physics>().gravity().y * body->gravityScale;
        float withoutThrust = v.y + gravity * Time::kStep;
        thrust = std::clamp(thrust, 0.0f, (maxYSpeed - withoutThrust) * body->mass / Time::kStep);
    }
    body->addForce({movement.x != 0 ? movement.x * sideForce : 0.0f, thrust});
}

}  // namespace vs
