#pragma once
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

class CharacterController2D;
class Text;

// Kills chained in the air: two or more kills without landing make a combo, and each kill in it
// pays one bullet more than the one before (never less than its own reward). The gun's maximum
// still caps what is paid in. Landing ends the chain.
class Combo : public Component {
public:
    static void describe(Schema<Combo>& s);

    Ref<CharacterController2D> controller;  // the knight's, found on this object
    Ref<Text> text;                         // the HUD's "×2": shown while a combo runs
    float showAfter = 1.0f;                 // seconds the last combo stays on the HUD once he lands
    TemplateRef payText;                    // the "+N" over a kill that the chain paid more for (a WorldLabel)
    int chain = 0;                          // kills since he last stood on the ground
    int lastPay = 0;                        // what the last of them paid

    // The bullets a kill with this reward pays, counted into the chain.
    int pay(int reward);

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

private:
    int shownChain_ = 0;  // the combo on the HUD
    float shownFor_ = 0;  // seconds it has stayed there since the chain ended
};

}  // namespace vs
