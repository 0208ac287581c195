#include "engine/behaviours/SceneSwitch.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace vs {

void SceneSwitch::Load(std::string scene) {
    // Only names of the game's own scenes: a button never reaches a file elsewhere.
    bool plain = !scene.empty() && scene.find_first_of("/\\.") == std::string::npos;
    if (!plain || !std::filesystem::exists(engine().config().assetsDir / "scenes" / (scene + ".json"))) {
        log::warn("no scene named '" + scene + "'");
        return;
    }
    engine().loadScene(scene);
}

}  // namespace vs
