#pragma once
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

class Bullet;
class CharacterController2D;
class Hearts;
class PowerUpHandler;
class RigidBody;
class SmoothFollow2D;

// The knight's side of a store visit: an entrance holds him and turns the camera onto the store,
// the power-up offer opens a moment later, and leaving gives back a heart and full ammunition.
class PlayerStore : public Component {
public:
    static void describe(Schema<PlayerStore>& s);

    Ref<SmoothFollow2D> smoothFollow2d;
    bool isBrowsingStore = false;
    Ref<RigidBody> rb;
    float storeWidth = 0;  // the store piece's width; the camera shifts by half of it less one
    Ref<PowerUpHandler> powerUpHandler;
    Ref<CharacterController2D> controller2D;
    Ref<Bullet> bullet;
    Ref<Hearts> hearts;
    float offerDelay = 1.5f;  // seconds of game time between the entry and the offer
    ObjectRef entrance;       // the entrance of the visit under way
    TemplateRef shutDoor;     // a wall put in its doorway once he leaves

    Routine generatePowerUps();
    void doneSelecting();

    void onStart() override;
    void onPhysicsStep() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace vs
