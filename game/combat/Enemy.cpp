#include "game/combat/Enemy.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Vibration.h"
#include "game/combat/Bullet.h"
#include "game/combat/Combo.h"
#include "game/combat/Splatter.h"
#include "game/combat/WorldText.h"

namespace vs {

namespace {
constexpr float kBulletsTextSeconds = 1.0f;
}

void Enemy::describe(Schema<Enemy>& s) {
    s.field("player", &Enemy::player).field("bullet", &Enemy::bullet).field("bullets", &Enemy::bullets, inRange<0, 1000>);
    s.field("addedBullets", &Enemy::addedBullets).field("deathPe", &Enemy::deathPe);
    s.field("bulletsText", &Enemy::bulletsText).field("splatter", &Enemy::splatter);
}

void Enemy::onStart() { findKnight(); }

void Enemy::findKnight() {
    player = engine().findWithTag("Player");
    bullet = player ? player->get<Bullet>() : nullptr;
}

void Enemy::onTriggerEnter(Collider& other) {
    if (other.tag() == "Projectile") Die(&other.object(), true);
}

void Enemy::Die(Object* collidingObject, bool destoyCollidingObject) {
    if (!addedBullets) {
        addedBullets = true;
        if (!bullet) findKnight();  // killed in the step it was spawned, before its first frame
        // The rule of Bullet::AddBullets: count plus reward, stopping at the maximum, bar redrawn.
        vibrate(engine().settings(), 40);  // a kill, shorter than a hit
        // A kill chained in the air pays more (Combo on the knight).
        paid = bullets;
        if (Bullet* b = bullet.get()) {
            Combo* combo = b->object().get<Combo>();
            if (combo) paid = combo->pay(bullets);
            b->AddBullets(paid);
        } else
            log::warn("Enemy on '" + object().name + "': no Bullet on an object tagged \"Player\"; the kill pays nothing");
    }
    Vec3 at = transform().position();
    if (deathPe.valid()) engine().spawn(*deathPe.templ, at);
    showPaid(at);
    spawnSplatter(engine(), splatter, at);
    if (destoyCollidingObject) engine().destroy(collidingObject);
    engine().destroy(&object());
}

void Enemy::showPaid(Vec3 at) {
    // The reward's own sprite, unless a combo paid more: then its figure, written out.
    const Bullet* b = bullet.get();
    const Combo* combo = b ? b->object().get<Combo>() : nullptr;
    if (combo && paid != bullets && combo->payText.valid()) {
        Object* shown = engine().spawn(*combo->payText.templ, at);
        if (!shown) return;
        if (WorldText* label = shown->get<WorldText>()) label->setText("+" + std::to_string(paid));
        engine().destroy(shown, kBulletsTextSeconds);
        return;
    }
    if (bulletsText.valid()) engine().destroy(engine().spawn(*bulletsText.templ, at), kBulletsTextSeconds);
}

}  // namespace vs
