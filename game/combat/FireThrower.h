#pragma once
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

// A hazard on a tower wall that shoots a flame across the tower at a fixed rhythm, from its
// first frame for as long as it exists. It never removes its flames: the flame template and the
// clean-up zones do.
class FireThrower : public Component {
public:
    static void describe(Schema<FireThrower>& s);

    float time = 2.5f;  // seconds between flames
    TemplateRef flamePrefab;
    float flameOffset = 2;  // units from the thrower, on its outer side, where a flame starts
    float flameSpeed = 3;   // units per second towards the middle of the tower

    // A flame flameOffset units on the outer side of the thrower, heading for the middle of the tower.
    void GenerateFlame();

    void onStart() override;
};

}  // namespace vs
