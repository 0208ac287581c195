#include "game/level/Sky.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/level/SkyMaker.h"

namespace vs {

void Sky::describe(Schema<Sky>& s) {
    s.field("startingPos", &Sky::startingPos).field("endingPos", &Sky::endingPos);
    s.field("skyMaker", &Sky::skyMaker).field("reachedPosition", &Sky::reachedPosition);
    s.field("done", &Sky::done).op("ReplaceSky", &Sky::ReplaceSky);
}

void Sky::onPhysicsStep() {
    if (done) return;
    // The crossing seen at one step is acted on at the next.
    if (reachedPosition) {
        ReplaceSky();
        return;
    }
    float x = transform().localPosition().x;
    if (endingPos.x < SkyMaker::kBandMiddle && x < endingPos.x) reachedPosition = true;
    if (endingPos.x > SkyMaker::kBandMiddle && x > endingPos.x) reachedPosition = true;
}

void Sky::ReplaceSky() {
    SkyMaker* maker = skyMaker.get();
    if (!maker) {
        log::warn("Sky on '" + object().name + "': no SkyMaker to ask for a replacement; the piece just goes");
    } else {
        maker->RandomizeGameObject(maker->GenerateObject({startingPos.x, startingPos.y, 0}));
    }
    engine().destroy(&object(), 2.0f);  // it drifts on, out of the band, until then
    done = true;
}

}  // namespace vs
