/*
 * Compares the player's height with the marker's own in each frame and, the first time it is
 * reached, swaps the label, plays the sound, starts the line's flash and fires OnPassed. onStart
 * fills in the references left unset and notes the line's colour, which the flash in onFrame fades
 * back to.
 */
#include "game/scores/HeightMarker.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "game/run/WorldLabel.h"

namespace vs {

void HeightMarker::describe(Schema<HeightMarker>& s) {
    s.field("player", &HeightMarker::player).field("line", &HeightMarker::line);
    s.field("passedText", &HeightMarker::passedText).field("passedSound", &HeightMarker::passedSound);
    s.field("source", &HeightMarker::source).field("flashSeconds", &HeightMarker::flashSeconds);
    s.field("passed", &HeightMarker::passed).field("OnPassed", &HeightMarker::OnPassed);
}

void HeightMarker::place(float y, const std::string& label) {
    const Vec3 at = transform().position();
    transform().setPosition({at.x, y, at.z});
    if (WorldLabel* l = object().get<WorldLabel>()) l->setText(label);
}

void HeightMarker::onStart() {
    if (!player) player = engine().findWithTag("Player");
    if (!source) source = object().get<AudioSource>();
    // Taken before a flash changes it, since the fade has to end on this colour.
    if (SpriteRenderer* r = line.get()) lineColor_ = r->color;
}

void HeightMarker::onFrame() {
    if (flashFor_ > 0) {
        flashFor_ = std::max(flashFor_ - engine().time().frameDelta(), 0.0f);
        // From white back to the line's own colour.
        if (SpriteRenderer* r = line.get()) {
            // w runs from 1 to 0: with 0.3 s of 0.6 left it is 0.5, and a channel of 0.4 shows as
            // 0.4 + 0.6 * 0.5 = 0.7.
            const float w = flashSeconds > 0 ? flashFor_ / flashSeconds : 0;
            r->color = {lineColor_.r + (1 - lineColor_.r) * w, lineColor_.g + (1 - lineColor_.g) * w,
                        lineColor_.b + (1 - lineColor_.b) * w, lineColor_.a};
        }
    }
    const Object* p = player.get();
    // Reaching the height exactly counts as passing. Once `passed` is set, falling back and
    // climbing again does nothing.
    if (passed || !p || p->transform.position().y < transform().position().y) return;
    passed = true;
    flashFor_ = flashSeconds;
    if (!passedText.empty())
        if (WorldLabel* l = object().get<WorldLabel>()) l->setText(passedText);
    if (AudioSource* s = source.get(); s && passedSound.valid()) {
        s->clip = passedSound;
        s->play();
    }
    OnPassed.invoke();
}

}  // namespace vs
