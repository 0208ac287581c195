/*
 * Counts kills between landings and turns each reward into a payout that grows along the chain.
 * pay advances the chain, the physics step clears it on the ground, and onFrame shows a separate
 * copy of the count, which therefore outlives the landing.
 */
#include "game/combat/Combo.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/player/CharacterController2D.h"

namespace vs {

void Combo::describe(Schema<Combo>& s) {
    s.field("controller", &Combo::controller).field("text", &Combo::text).field("showAfter", &Combo::showAfter);
    s.field("payText", &Combo::payText);
    s.field("chain", &Combo::chain).field("lastPay", &Combo::lastPay);
}

void Combo::onStart() {
    if (!controller) controller = object().get<CharacterController2D>();
    if (Text* t = text.get()) t->object().setActive(false);
}

// Rewards of 3, 1 and 5 in one chain pay 3, then max(1, 4) = 4, then max(5, 5) = 5.
int Combo::pay(int reward) {
    ++chain;
    lastPay = chain == 1 ? reward : std::max(reward, lastPay + 1);
    if (chain >= 2) {
        shownChain_ = chain;
        shownFor_ = 0;
    }
    return lastPay;
}

void Combo::onPhysicsStep() {
    const CharacterController2D* c = controller.get();
    if (c && c->m_Grounded) {
        chain = 0;
        lastPay = 0;
    }
}

void Combo::onFrame() {
    Text* t = text.get();
    if (!t) return;
    // The clock stands still while the combo is still running.
    if (shownChain_ >= 2 && chain < 2) shownFor_ += engine().time().frameDelta();
    const bool show = shownChain_ >= 2 && shownFor_ <= showAfter;
    if (show) t->text = "\xC3\x97" + std::to_string(shownChain_);  // "×N"
    if (!show) shownChain_ = 0;
    if (t->object().activeSelf() != show) t->object().setActive(show);
}

}  // namespace vs
