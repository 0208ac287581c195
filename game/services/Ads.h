#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Counts lost runs towards the next interstitial advertisement (one at every fourth loss).
// One copy lives for the whole program; copies that a scene reload brings remove themselves.
class Ads : public Component {
public:
    static void describe(Schema<Ads>& s);

    int DeathNumber = 0;
    int interstitialsAsked = 0;

    // Starts the interstitial routine on this component.
    void StartShowAd();
    Routine ShowAd();

    void onStart() override;
};

}  // namespace vs
