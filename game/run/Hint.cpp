#include "game/run/Hint.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "game/run/WorldLabel.h"

namespace vs {

void Hint::describe(Schema<Hint>& s) {
    s.field("key", &Hint::key).field("readSeconds", &Hint::readSeconds).field("seenFor", &Hint::seenFor);
}

void Hint::onStart() {
    // Read on an earlier run: the lesson is not repeated.
    if (engine().settings().getInt(settingKey()) == 1) engine().destroy(&object());
}

void Hint::onFrame() {
    if (read_) return;
    const WorldLabel* label = object().get<WorldLabel>();
    if (!label || !label->onScreen()) return;
    seenFor += engine().time().frameDelta();
    if (seenFor < readSeconds) return;
    // Read: kept for the next runs; this one goes on showing it while it is in view.
    read_ = true;
    engine().settings().setInt(settingKey(), 1);
}

}  // namespace vs
