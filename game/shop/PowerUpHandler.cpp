/*
 * Runs the power-up choice of a store visit as a chain of button listeners.
 * GeneratePowerUpsInButtons stops time and ties each filled offer button to SelectPowerUp, which
 * in turn ties the confirm button to ConfirmPowerUp; that applies the entry, counts it, drops it
 * at its limit, restarts time and ends the visit. The steps hand on an entry's id rather than a
 * pointer, because powerUps loses entries between visits. With an empty catalogue the visit ends
 * at once.
 */
#include "game/shop/PowerUpHandler.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/combat/Bullet.h"
#include "game/combat/PlayerActivePowerUps.h"
#include "game/player/CharacterController2D.h"
#include "game/run/Ui.h"
#include "game/shop/PlayerStore.h"
#include "game/shop/PowerUpButton.h"
#include "game/shop/SubItem.h"

namespace vs {

void PowerUpHandler::PowerUp::describe(Schema<PowerUp>& s) {
    s.field("id", &PowerUp::id).field("powerUpName", &PowerUp::powerUpName);
    s.field("powerUpDescription", &PowerUp::powerUpDescription).field("image", &PowerUp::image);
    s.field("limit", &PowerUp::limit).field("currentTotalSelected", &PowerUp::currentTotalSelected);
    s.field("effect", &PowerUp::effect);
}

void PowerUpHandler::describe(Schema<PowerUpHandler>& s) {
    s.field("buttons", &PowerUpHandler::buttons).field("powerUps", &PowerUpHandler::powerUps);
    s.field("ui", &PowerUpHandler::ui).field("bullet", &PowerUpHandler::bullet);
    s.field("controller2D", &PowerUpHandler::controller2D);
    s.field("playerActivePowerUps", &PowerUpHandler::playerActivePowerUps);
    s.field("playerStore", &PowerUpHandler::playerStore);
    s.field("offerSound", &PowerUpHandler::offerSound).field("source", &PowerUpHandler::source);
    s.op("GeneratePowerUpsInButtons", &PowerUpHandler::GeneratePowerUpsInButtons);
    s.op("SelectPowerUp", &PowerUpHandler::SelectPowerUp).op("ConfirmPowerUp", &PowerUpHandler::ConfirmPowerUp);
}

namespace {

// A missing scene reference costs one warning and that one step, never the rest of the visit.
template <class T>
T* required(const Ref<T>& ref, const char* field) {
    // Callers must still test the result, which is null after the warning. References read with
    // plain get() elsewhere are skipped silently.
    T* t = ref.get();
    if (!t) log::warn(std::string("PowerUpHandler: '") + field + "' is not set");
    return t;
}

}  // namespace

// The first entry wins if an id occurs twice. The pointer leads into powerUps, so it holds only
// until an entry is erased.
PowerUpHandler::PowerUp* PowerUpHandler::find(int id) {
    auto it = std::find_if(powerUps.begin(), powerUps.end(), [id](const PowerUp& p) { return p.id == id; });
    return it == powerUps.end() ? nullptr : &*it;
}

void PowerUpHandler::GeneratePowerUpsInButtons() {
    // Tested before the panel opens and time stops, so endVisit has neither to undo.
    if (powerUps.empty()) {
        endVisit();
        return;
    }
    if (Ui* u = required(ui, "ui")) u->ShowHidePowerUps(true);
    // Confirm stays hidden until something is selected: it may still carry the listener of an
    // earlier visit's choice.
    SetTitleDescriptionAndShowHideConfirmButton("", "", true);
    // World writes the scale again at its next frame: this holds for the frame of the opening only.
    engine().time().setScale(0);

    // Drawing without replacement: pool holds the catalogue indices not yet offered. With five
    // entries it starts as 0 1 2 3 4; a draw of 1 offers entry 1 and leaves 0 2 3 4, so another
    // draw of 1 offers entry 2.
    std::vector<size_t> pool(powerUps.size());
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = i;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Button* button = buttons[i].get();
        if (!button) {
            log::warn("PowerUpHandler: offer button " + std::to_string(i) + " is missing");
            continue;
        }
        Object& o = button->object();
        // More buttons than entries: with two entries left and three buttons, the third is hidden.
        if (pool.empty()) {
            o.setActive(false);
            continue;
        }
        o.setActive(true);
        // The draw must come out below pool.size(), since it indexes pool directly.
        size_t draw = static_cast<size_t>(engine().random().range(0, static_cast<int>(pool.size())));
        const PowerUp& entry = powerUps[pool[draw]];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(draw));

        if (auto* own = o.get<ImageWidget>()) own->color = {1, 1, 1, 0};
        if (auto* sub = o.get<SubItem>())
            if (ImageWidget* picture = sub->image.get()) picture->sprite = entry.image;
        auto* number = o.get<PowerUpButton>();
        // SelectPowerUp uses this number as an index into buttons, so a PowerUpButton's own number
        // has to match its place in that list.
        int buttonNumber = number ? number->buttonNumber : static_cast<int>(i);
        Ref<PowerUpHandler> self(this);
        int id = entry.id;
        // The buttons are reused at every visit; without clearing, a tap would also select the
        // entries of earlier offers.
        button->onClick.clear();
        button->onClick.add([self, id, buttonNumber] {
            if (PowerUpHandler* h = self.get()) h->SelectPowerUp(id, buttonNumber);
        });
    }
    if (AudioSource* s = source.get(); s && offerSound.valid()) {
        s->clip = offerSound;
        s->play();
    }
}

void PowerUpHandler::SelectPowerUp(int id, int buttonNumber) {
    // All highlights go off before one comes on, so at most one button looks chosen, and none does
    // if buttonNumber is out of range.
    for (const Ref<Button>& b : buttons)
        if (Button* button = b.get())
            if (auto* pb = button->object().get<PowerUpButton>()) setShown(pb->SelectionBackground, false);
    if (buttonNumber >= 0 && buttonNumber < static_cast<int>(buttons.size()))
        if (Button* chosen = buttons[static_cast<size_t>(buttonNumber)].get())
            if (auto* pb = chosen->object().get<PowerUpButton>()) setShown(pb->SelectionBackground, true);

    PowerUp* entry = find(id);
    if (!entry) {
        log::warn("PowerUpHandler: no power-up with id " + std::to_string(id) + " in the catalogue");
        return;
    }
    SetTitleDescriptionAndShowHideConfirmButton(entry->powerUpName, entry->powerUpDescription, false);
    if (Ui* u = ui.get())
        if (Button* confirm = u->confirmPowerUpButton.get()) {
            Ref<PowerUpHandler> self(this);
            // Each tap replaces the listener. Otherwise, after tapping two offers, one
            // confirmation would apply both.
            confirm->onClick.clear();
            confirm->onClick.add([self, id] {
                if (PowerUpHandler* h = self.get()) h->ConfirmPowerUp(id);
            });
        }
}

void PowerUpHandler::ConfirmPowerUp(int id) {
    // A run lost while the offer was open takes nothing from it.
    if (Bullet* b = bullet.get(); b && b->lost) {
        if (Ui* u = ui.get()) u->ShowHidePowerUps(false);
        return;
    }
    if (Ui* u = required(ui, "ui")) u->ShowHidePowerUps(false);
    // An id that is no longer in the catalogue costs only the warning: time still restarts and the
    // visit still ends, so the player is not left stuck in the store.
    if (PowerUp* entry = find(id))
        CalculateSelectedPowerUp(*entry);
    else
        log::warn("PowerUpHandler: no power-up with id " + std::to_string(id) + " in the catalogue");
    engine().time().setScale(1);
    endVisit();
}

void PowerUpHandler::CalculateSelectedPowerUp(PowerUp& powerUp) {
    if (powerUp.effect.kind == PowerUpEffect::Kind::None) {
        log::warn("PowerUpHandler: power-up " + std::to_string(powerUp.id) + " ('" + powerUp.powerUpName +
                  "') has no effect in the catalogue; confirming it changes nothing");
    } else {
        // The returned text is empty on success. If a target is missing the effect is not applied,
        // yet the confirmation is still counted below.
        const std::string problem =
            applyPowerUpEffect(powerUp.effect, {bullet.get(), controller2D.get(), playerActivePowerUps.get()});
        if (!problem.empty()) log::warn("PowerUpHandler: " + problem);
    }
    powerUp.currentTotalSelected += 1;
    // Has to stay the last step: it may erase the entry that powerUp refers to, leaving the
    // reference dangling.
    PowerUpReachedLimit(powerUp);
}

void PowerUpHandler::PowerUpReachedLimit(const PowerUp& powerUp) {
    // With a limit of 3 and the count starting at 1, the first confirmation makes it 2 and the
    // entry stays; the second makes it 3 and the entry goes. A limit of 2 or less removes it at
    // the first confirmation.
    if (powerUp.currentTotalSelected < powerUp.limit) return;
    // The entry itself when it lives in the catalogue; otherwise the catalogue's entry of its id.
    auto it = std::find_if(powerUps.begin(), powerUps.end(), [&](const PowerUp& p) { return &p == &powerUp; });
    if (it == powerUps.end())
        it = std::find_if(powerUps.begin(), powerUps.end(), [&](const PowerUp& p) { return p.id == powerUp.id; });
    if (it != powerUps.end()) powerUps.erase(it);
}

void PowerUpHandler::SetTitleDescriptionAndShowHideConfirmButton(const std::string& title, const std::string& description,
                                                                 bool hideConfirm) {
    Ui* u = ui.get();
    if (!u) return;
    const std::vector<Ref<Text>>& texts = u->powerUpTitleDescription;
    // The list is read by position, title first and description second; a shorter list just shows
    // less.
    if (texts.size() > 0)
        if (Text* t = texts[0].get()) t->text = title;
    if (texts.size() > 1)
        if (Text* t = texts[1].get()) t->text = description;
    if (Button* confirm = u->confirmPowerUpButton.get()) confirm->object().setActive(!hideConfirm);
}

// Shared by the empty catalogue and the confirmed choice. Control goes back to the knight before
// the store is told, and a missing reference skips only its own half.
void PowerUpHandler::endVisit() {
    if (auto* c = required(controller2D, "controller2D")) c->canMove = true;
    if (PlayerStore* store = required(playerStore, "playerStore")) store->doneSelecting();
}

}  // namespace vs
