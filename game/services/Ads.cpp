#include "game/services/Ads.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace vs {

void Ads::describe(Schema<Ads>& s) {
    s.field("DeathNumber", &Ads::DeathNumber).field("interstitialsAsked", &Ads::interstitialsAsked);
    s.op("AdShow", &Ads::StartShowAd);
}

void Ads::onStart() {
    if (engine().count<Ads>() == 1) {
        DeathNumber = 0;
        object().keepOnLoad();
    } else {
        engine().destroy(&object());
    }
}

void Ads::StartShowAd() { start(ShowAd()); }

Routine Ads::ShowAd() {
    ++interstitialsAsked;
    log::debug("ads: interstitial asked for");
    co_return;
}

}  // namespace vs
