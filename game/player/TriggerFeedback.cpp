/*
 * Turns the gun's state into feedback: a reload bar, a refusal click, a low-ammunition warning and
 * the colour of the count. Two paths feed it: the controller's events call Refused, which starts a
 * countdown, and onLateFrame polls the shot timer and bullet count and redraws from them. The
 * countdown is what joins the two, since the bar takes its colour and part of its visibility from
 * it.
 */
#include "game/player/TriggerFeedback.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/combat/Bullet.h"
#include "game/player/CharacterController2D.h"

namespace vs {

void TriggerFeedback::describe(Schema<TriggerFeedback>& s) {
    s.field("controller", &TriggerFeedback::controller).field("bullet", &TriggerFeedback::bullet);
    s.field("reloadBar", &TriggerFeedback::reloadBar).field("source", &TriggerFeedback::source);
    s.field("refusedSound", &TriggerFeedback::refusedSound).field("lowSound", &TriggerFeedback::lowSound);
    s.field("refusedSeconds", &TriggerFeedback::refusedSeconds).field("barColor", &TriggerFeedback::barColor);
    s.field("refusedColor", &TriggerFeedback::refusedColor).field("lowAt", &TriggerFeedback::lowAt);
    s.field("countText", &TriggerFeedback::countText).field("lowLabel", &TriggerFeedback::lowLabel);
    s.field("countColor", &TriggerFeedback::countColor).field("lowColor", &TriggerFeedback::lowColor);
    s.field("refusals", &TriggerFeedback::refusals);
    s.op("Refused", &TriggerFeedback::Refused);
}

void TriggerFeedback::onStart() {
    if (!controller) controller = object().get<CharacterController2D>();
    if (!bullet) bullet = object().get<Bullet>();
    // This must be read before the first onLateFrame, which overwrites the text's colour.
    if (Text* t = countText.get()) countColor = t->color;  // the count's own colour, while not low
    if (CharacterController2D* c = controller.get()) {
        c->OnRefusedTap.add([this] { Refused(); });
        // An empty gun's press is refused at once: the dry click comes with the press.
        c->OnEmptyTap.add([this] { Refused(); });
    }
}

void TriggerFeedback::Refused() {
    ++refusals;
    // A new refusal restarts the countdown instead of adding to it, so quick taps never pile up
    // red time.
    refusedFor_ = refusedSeconds;
    if (AudioSource* s = source.get(); s && refusedSound.valid()) {
        s->clip = refusedSound;
        s->play();
    }
}

void TriggerFeedback::onLateFrame() {
    const CharacterController2D* c = controller.get();
    const Bullet* b = bullet.get();
    refusedFor_ = std::max(refusedFor_ - engine().time().frameDelta(), 0.0f);
    if (SpriteRenderer* bar = reloadBar.get()) {
        const float period = c ? c->shotPeriod : 0;
        // The period can reach zero through ReduceShootCooldown, hence the test before dividing. A
        // timer of 0.1 with a period of 0.25 gives a bar 0.4 wide.
        const float left = c && period > 0 ? std::clamp(c->shotTimer / period, 0.0f, 1.0f) : 0;
        const bool empty = b && b->bullets <= 0;
        // Red while a refusal is told, and for good once the gun is empty; otherwise the timer.
        const bool show = c && c->canMove && !c->inLosingScreen && (left > 0 || refusedFor_ > 0);
        const float width = refusedFor_ > 0 || empty ? 1.0f : left;
        bar->color = refusedFor_ > 0 ? refusedColor : barColor;
        // Hiding by alpha leaves the object active; the colour is assigned afresh each frame, so
        // the alpha returns by itself.
        if (!show) bar->color.a = 0;
        Object& o = bar->object();
        const Vec3 sc = o.transform.localScale();
        o.transform.setLocalScale({width, sc.y, sc.z});
    }
    if (!b) return;
    const int n = b->bullets;
    const bool low = n <= lowAt;
    // Only the crossing plays the warning: with lowAt 4, going from 5 to 3 sounds, 3 to 2 does
    // not, and 5 straight to 0 stays silent. The initial -1 keeps a run that starts low quiet.
    if (lastBullets_ > lowAt && low && n > 0)
        if (AudioSource* s = source.get(); s && lowSound.valid()) {
            s->clip = lowSound;
            s->play();
        }
    lastBullets_ = n;
    if (Text* t = countText.get()) t->color = low ? lowColor : countColor;
    if (Text* l = lowLabel.get()) {
        l->text = n <= 0 ? "EMPTY" : "LOW";
        if (l->object().activeSelf() != low) l->object().setActive(low);
    }
}

}  // namespace vs
