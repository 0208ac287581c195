#include "game/shop/PlayerStore.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/camera/SmoothFollow2D.h"
#include "game/combat/Bullet.h"
#include "game/combat/Hearts.h"
#include "game/player/CharacterController2D.h"
#include "game/shop/PortalEntrance.h"
#include "game/shop/PowerUpHandler.h"

namespace vs {

void PlayerStore::describe(Schema<PlayerStore>& s) {
    s.field("smoothFollow2d", &PlayerStore::smoothFollow2d).field("isBrowsingStore", &PlayerStore::isBrowsingStore);
    s.field("rb", &PlayerStore::rb).field("storeWidth", &PlayerStore::storeWidth);
    s.field("powerUpHandler", &PlayerStore::powerUpHandler).field("controller2D", &PlayerStore::controller2D);
    s.field("bullet", &PlayerStore::bullet).field("hearts", &PlayerStore::hearts);
    s.field("offerDelay", &PlayerStore::offerDelay).field("entrance", &PlayerStore::entrance);
    s.field("shutDoor", &PlayerStore::shutDoor);
    s.op("doneSelecting", &PlayerStore::doneSelecting);
}

void PlayerStore::onStart() {
    rb = object().get<RigidBody>();
    controller2D = object().get<CharacterController2D>();
    bullet = object().get<Bullet>();
    hearts = object().get<Hearts>();
    // The knight template carries no scene references: a scene that sets none gets its own.
    if (smoothFollow2d.empty()) smoothFollow2d = engine().findComponent<SmoothFollow2D>();
    if (powerUpHandler.empty())
        if (Object* world = engine().findWithTag("World")) powerUpHandler = world->get<PowerUpHandler>();
    // Taken off once here, before onTriggerEnter halves the width: 21 becomes 20 and shifts the
    // camera by 10.
    storeWidth -= 1;
}

void PlayerStore::onPhysicsStep() {
    if (!isBrowsingStore) return;
    if (RigidBody* body = rb.get()) body->setVelocity({0, 0});
}

void PlayerStore::onTriggerEnter(Collider& other) {
    Object& entranceObject = other.object();
    if (entranceObject.tag != "PortalEntrance" || isBrowsingStore) return;
    auto* entrance = entranceObject.get<PortalEntrance>();
    Object* store = entranceObject.transform.parent();
    if (!entrance || !store) {
        log::warn("PlayerStore: the entrance '" + entranceObject.name + "' needs a PortalEntrance and a parent");
        return;
    }
    if (entrance->hasEntered) return;
    entrance->hasEntered = true;
    this->entrance = &entranceObject;
    isBrowsingStore = true;

    if (SmoothFollow2D* camera = smoothFollow2d.get()) {
        camera->off_Target = store;
        camera->m_XOffset = store->transform.position().x < 0 ? storeWidth * -0.5f : storeWidth * 0.5f;
    }
    Vec3 p = transform().position();
    transform().setPosition({p.x < 0 ? p.x + 1 : p.x - 1, p.y, 0});
    if (CharacterController2D* c = controller2D.get()) c->staticVelocity = {0, 0};
    start(generatePowerUps());
}

Routine PlayerStore::generatePowerUps() {
    co_await seconds(offerDelay);
    if (Bullet* b = bullet.get(); b && (b->lost || (controller2D && controller2D->inLosingScreen))) {
        // Lost during the wait: no offer over the lose screen and nothing for the lost knight.
        isBrowsingStore = false;
        co_return;
    }
    // The coroutine ends here but the visit goes on: the handler calls doneSelecting after a
    // confirmation, or at once when its catalogue is empty.
    if (PowerUpHandler* handler = powerUpHandler.get()) {
        handler->GeneratePowerUpsInButtons();
        co_return;
    }
    // Without an offer to end it, the visit would hold the knight for good.
    log::warn("PlayerStore: no PowerUpHandler to open the offer; the visit ends");
    // doneSelecting does not restore canMove; on the usual path PowerUpHandler::endVisit does, so
    // it is done here.
    if (CharacterController2D* c = controller2D.get()) c->canMove = true;
    doneSelecting();
}

void PlayerStore::doneSelecting() {
    if (SmoothFollow2D* camera = smoothFollow2d.get()) {
        camera->m_Target = object().ref();
        camera->m_XOffset = 0;
        camera->off_Target.reset();
    }
    isBrowsingStore = false;
    // A visited room is empty and off the picture once the camera turns back: its doorway, the
    // column between the entrance and the tower wall, becomes wall, so he cannot wander back in
    // out of sight.
    if (Object* used = entrance.get(); used && shutDoor.valid()) {
        const Vec3 at = used->transform.position();
        engine().spawn(*shutDoor.templ, {at.x < 0 ? at.x + 1 : at.x - 1, at.y, at.z}, used->transform.parent());
    }
    entrance.reset();
    if (Hearts* h = hearts.get()) h->addHearts(1);
    if (Bullet* b = bullet.get()) b->AddBullets(b->maxBullets);
}

}  // namespace vs
