/*
 * Registers the index and highlight that PowerUpHandler reads when offering and selecting.
 */
#include "game/shop/PowerUpButton.h"

namespace vs {

void PowerUpButton::describe(Schema<PowerUpButton>& s) {
    s.field("buttonNumber", &PowerUpButton::buttonNumber).field("SelectionBackground", &PowerUpButton::SelectionBackground);
}

}  // namespace vs
