/*
 * Spawns the replay_badge template as a child of the scene's canvas; a missing canvas or a failed
 * spawn gives null, so the replay can run without it.
 */
#include "app/ReplayBadge.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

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

}  // namespace vs
