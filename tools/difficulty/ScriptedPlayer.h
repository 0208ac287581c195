#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace vs {
class Bullet;
class CharacterController2D;
class Engine;
class Object;
class RigidBody;
}  // namespace vs

namespace vs::difficulty {

// A scripted player of the gameplay scene: it taps toward the nearest ledge above and fires
// whenever an enemy is below him. It plays no better than a careful newcomer. It only looks at
// the game; the caller turns its choice into the player's input.
class ScriptedPlayer {
public:
    // The engine holds the gameplay scene, started.
    explicit ScriptedPlayer(vs::Engine& engine);
    // -1 left, +1 right, 0 no shot this frame.
    int decide();
    // The shop's offer: the buttons a hurried newcomer presses, in turn (the first power-up,
    // then confirm); none while no offer is open.
    std::vector<const char*> offerButtons() const;

    vs::Object* knight() const { return knight_; }
    vs::CharacterController2D* controller() const { return controller_; }
    vs::Bullet* bullet() const { return bullet_; }
    vs::RigidBody* body() const { return body_; }

private:
    struct Target {
        float x = 0, top = 0;
        float approach = 0;  // beside its open end
        bool found = false;
    };
    int toward(float goal, float x);
    bool landedOn(float feet) const;
    int alternate() { return (flip_ = -flip_); }
    int enemyBelow(vs::Vec3 p) const;
    void scanTiles();
    bool occupied(float x, float y) const;
    const vs::Object* shopOver(const vs::Vec3& tile) const;
    Target pickTarget(vs::Vec3 p) const;

    vs::Engine& engine_;
    vs::Object* knight_ = nullptr;
    vs::CharacterController2D* controller_ = nullptr;
    vs::Bullet* bullet_ = nullptr;
    vs::RigidBody* body_ = nullptr;
    int floor_ = -1;
    int flip_ = 1;
    Target target_;
    std::vector<vs::Vec3> tiles_;
};

}  // namespace vs::difficulty
