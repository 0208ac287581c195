// The store fixture scene: the gameplay scene's knight, camera, HUD and power-up panel, with a
// store built low on the right of the shaft (tests/fixtures/shop/scenes/store.json).
#pragma once
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/camera/SmoothFollow2D.h"
#include "game/combat/Hearts.h"
#include "game/combat/PlayerActivePowerUps.h"
#include "game/run/Ui.h"
#include "game/shop/PlayerStore.h"
#include "game/shop/PortalEntrance.h"
#include "game/shop/PowerUpButton.h"
#include "game/shop/PowerUpHandler.h"
#include "game/shop/StoreLanding.h"
#include "game/shop/SubItem.h"
#include "tests/game/GameFixture.h"

namespace vs::test {

class ShopFixture : public GameFixture {
protected:
    using PowerUp = PowerUpHandler::PowerUp;

    void SetUp() override {
        GameFixture::SetUp();
        engine->loadSceneNow(VS_FIXTURES "/shop/scenes/store.json");
        engine->startPending();
        world().GameStart();
        settle();
        sceneCatalogue_ = handler().powerUps;
    }

    PowerUpHandler& handler() { return *object("World").get<PowerUpHandler>(); }
    Ui& ui() { return *object("World").get<Ui>(); }
    PlayerStore& store() { return *knight().get<PlayerStore>(); }
    Hearts& hearts() { return *knight().get<Hearts>(); }
    SmoothFollow2D& camera() { return *object("CameraRig").get<SmoothFollow2D>(); }
    Object& panel() { return *ui().powerUps.get(); }
    bool panelShown() { return panel().activeSelf(); }
    std::string title() { return ui().powerUpTitleDescription[0]->text; }
    std::string description() { return ui().powerUpTitleDescription[1]->text; }
    Button& confirmButton() { return *ui().confirmPowerUpButton; }
    bool confirmShown() { return confirmButton().object().activeSelf(); }

    Button& offer(size_t i) { return *handler().buttons[i]; }
    bool offerShown(size_t i) { return offer(i).object().activeSelf(); }
    bool highlighted(size_t i) { return offer(i).object().get<PowerUpButton>()->SelectionBackground->activeSelf(); }
    // The id of the catalogue entry whose picture the button shows; -1 for none.
    int offeredId(size_t i) {
        const Sprite& shown = offer(i).object().get<SubItem>()->image->sprite;
        for (const PowerUp& p : handler().powerUps)
            if (p.image == shown) return p.id;
        return -1;
    }

    // An entry of this id with the effect the fixture scene's catalogue gives it (none for other ids).
    PowerUp entry(int id, int limit) const {
        PowerUp p;
        p.id = id;
        for (const PowerUp& scene : sceneCatalogue_)
            if (scene.id == id) p.effect = scene.effect;
        p.powerUpName = "name " + std::to_string(id);
        p.powerUpDescription = "description " + std::to_string(id);
        p.limit = limit;
        return p;
    }
    // A catalogue of these ids, each with its own picture so the buttons tell them apart.
    void catalogue(const std::vector<int>& ids, int limit = 10) {
        static const char* const kPictures[] = {"powerups/more_ammo",      "powerups/quick_trigger", "powerups/scatter_shot",
                                                "powerups/touch_of_death", "powerups/dragon_breath", "powerups/long_fuse"};
        handler().powerUps.clear();
        for (size_t i = 0; i < ids.size(); ++i) {
            PowerUp p = entry(ids[i], limit);
            p.image = engine->module<SpriteLibrary>().sprite(kPictures[i % 6]);
            handler().powerUps.push_back(p);
        }
    }

    // A trigger of this tag, touching nothing, under a parent at `parentAt` (when given).
    Object& trigger(const std::string& tag, Vec3 at, Object* parent = nullptr) {
        Object& o = engine->create(tag, parent);
        o.tag = tag;
        o.transform.setPosition(at);
        o.add<BoxCollider>().isTrigger = true;
        if (tag == "PortalEntrance") o.add<PortalEntrance>();
        engine->created(o);
        return o;
    }
    Object& storePiece(const char* name, Vec3 at) {
        Object& o = engine->create(name);
        o.transform.setPosition(at);
        return o;
    }
    Collider& colliderOf(const char* name) { return *object(name).get<Collider>(); }
    void touch(Object& o) { store().onTriggerEnter(*o.get<Collider>()); }
    void wait(float seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }

private:
    std::vector<PowerUp> sceneCatalogue_;  // as the fixture scene loaded it
};

}  // namespace vs::test
