#pragma once
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

class Bullet;

// An enemy that dies when a projectile touches it and pays the knight a bullet reward. It hurts
// the knight through its tag "Enemy", which Hearts reacts to.
class Enemy : public Component {
public:
    static void describe(Schema<Enemy>& s);

    ObjectRef player;
    Ref<Bullet> bullet;
    int bullets = 0;  // the reward
    bool addedBullets = false;
    int paid = 0;  // what the kill paid: more than the reward inside a combo
    TemplateRef deathPe;
    TemplateRef bulletsText;
    TemplateRef splatter;

    // The reward is paid once however often this runs before the enemy is gone (two projectiles
    // in one step); the effects and removals repeat.
    void Die(Object* collidingObject, bool destoyCollidingObject);

    void onStart() override;
    void onTriggerEnter(Collider& other) override;

private:
    void findKnight();
    void showPaid(Vec3 at);
};

}  // namespace vs
