/*
 * Puts the badge object under the scene's canvas and, once playback has ended, hides the buttons
 * outside it and changes its label. The two functions share no variable, only the scene: the
 * second looks the badge and its plate up by name.
 */
#include "app/ReplayBadge.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace vs {

Object* addReplayBadge(Engine& engine) {
    Canvas* canvas = engine.findComponent<Canvas>();
    if (!canvas) return nullptr;
    try {
        return engine.spawn("replay_badge", {0, 0, 0}, &canvas->object());
    } catch (const std::exception& e) {
        log::warn(std::string("replay: no badge (") + e.what() + ")");
        return nullptr;
    }
}

void showReplayOver(Engine& engine) {
    Object* badge = engine.find("ReplayBadge");
    // Climbs from the object itself to the root; with no badge found nothing matches, so every
    // active button is hidden.
    auto inBadge = [badge](const Object& o) {
        for (const Object* p = &o; p; p = p->transform.parent())
            if (p == badge) return true;
        return false;
    };
    for (Button* b : engine.findComponents<Button>())
        if (!inBadge(b->object()) && b->object().active()) b->object().setActive(false);
    if (Object* plate = engine.find("ReplayPlate"))
        for (Object* child : plate->transform.children())
            if (Text* t = child->name == "Label" ? child->get<Text>() : nullptr) t->text = "replay over";
}

}  // namespace vs
