/*
 * Loops a widget through a list of keys: each frame advances a clock, wraps it at the period, and
 * applies the pose that at() blends from the two keys around that time.
 */
#include "game/run/WidgetMotion.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Widget.h"

namespace vs {

void WidgetMotion::describe(Schema<WidgetMotion>& s) {
    s.field("keys", &WidgetMotion::keys).field("period", &WidgetMotion::period);
}

MotionKey WidgetMotion::at(float t) const {
    if (keys.empty()) return {};
    // Before the first key its pose holds, and after the last key that one holds until the loop
    // wraps.
    if (t <= keys.front().time) return keys.front();
    for (size_t i = 1; i < keys.size(); ++i) {
        const MotionKey& a = keys[i - 1];
        const MotionKey& b = keys[i];
        if (t > b.time) continue;
        // Here t lies after a and not after b: at 1.5 between keys at 1 and 2, f is 0.5, and an
        // alpha going from 0 to 1 reads 0.5.
        const float span = b.time - a.time;
        const float f = span > 0 ? (t - a.time) / span : 1.0f;
        return {t, a.position + (b.position - a.position) * f, a.alpha + (b.alpha - a.alpha) * f};
    }
    return keys.back();
}

void WidgetMotion::onFrame() {
    if (keys.empty() || period <= 0) return;
    // Real time: the tutorial plays the same whether the run behind it is paused or not.
    clock_ = std::fmod(clock_ + engine().time().unscaledDelta(), period);
    const MotionKey k = at(clock_);
    transform().setLocalPosition({k.position.x, k.position.y, 0});
    if (Widget* w = object().get<Widget>()) w->color.a = k.alpha;
}

}  // namespace vs
