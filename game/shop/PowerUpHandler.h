#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "engine/render/Sprite.h"
#include "game/level/PowerUpCatalogue.h"
#include "game/shop/PowerUpEffect.h"

namespace vs {

class AudioSource;
class Bullet;
class Button;
class CharacterController2D;
class PlayerActivePowerUps;
class PlayerStore;
class Ui;

// The power-up choice in a store: offers a few catalogue entries on the buttons, shows the one
// tapped, and applies the confirmed one to the knight. The catalogue only shrinks during a run.
class PowerUpHandler : public PowerUpCatalogue {
public:
    // One catalogue entry, set on the scene.
    struct PowerUp {
        int id = 0;
        std::string powerUpName;
        std::string powerUpDescription;
        Sprite image;
        int limit = 0;
        int currentTotalSelected = 1;  // counts from 1, so a limit L allows L - 1 confirmations
        PowerUpEffect effect;          // what a confirmation does; none changes nothing

        static void describe(Schema<PowerUp>& s);
    };

    static void describe(Schema<PowerUpHandler>& s);

    std::vector<Ref<Button>> buttons;
    std::vector<PowerUp> powerUps;
    Ref<Ui> ui;
    Ref<Bullet> bullet;
    Ref<CharacterController2D> controller2D;
    Ref<PlayerActivePowerUps> playerActivePowerUps;
    Ref<PlayerStore> playerStore;
    AudioClip offerSound;     // played when the offer opens
    Ref<AudioSource> source;  // where offerSound plays

    void GeneratePowerUpsInButtons();
    void SelectPowerUp(int id, int buttonNumber);
    void ConfirmPowerUp(int id);
    // Applies the entry's catalogue effect, counts it, and removes it from the catalogue at its limit.
    void CalculateSelectedPowerUp(PowerUp& powerUp);
    void PowerUpReachedLimit(const PowerUp& powerUp);
    int powerUpsOnOffer() const override { return static_cast<int>(powerUps.size()); }

private:
    PowerUp* find(int id);
    void SetTitleDescriptionAndShowHideConfirmButton(const std::string& title, const std::string& description, bool hideConfirm);
    void endVisit();
};

}  // namespace vs
