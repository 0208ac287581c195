#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Marks one offer button of the power-up panel: its place among the buttons and its highlight.
class PowerUpButton : public Component {
public:
    static void describe(Schema<PowerUpButton>& s);

    int buttonNumber = 0;           // the button's index in PowerUpHandler.buttons
    ObjectRef SelectionBackground;  // shown while this button's power-up is the selected one
};

}  // namespace vs
