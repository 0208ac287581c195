/*
 * Fills an engine with its modules, each owned by the engine once added. Order matters: the calls
 * set the order the modules run in and, reversed, the order they go.
 */
#include "engine/EngineModules.h"

#include "engine/audio/Audio.h"
#include "engine/data/Assets.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/Physics.h"
#include "engine/platform/ChildProcesses.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiFocus.h"

namespace vs {

void addEngineModules(Engine& engine) {
    const EngineConfig& config = engine.config();
    engine.add(std::make_unique<Assets>(config.assetsDir));
    engine.add(std::make_unique<SpriteLibrary>(config.assetsDir));
    engine.add(std::make_unique<DrawList>());
    engine.add(std::make_unique<Physics>(engine));
    engine.add(std::make_unique<Input>());
    engine.add(std::make_unique<UiFocusWatch>());
    // Headless only leaves out the sound device; the module itself is still added, so a sound
    // source can look it up either way.
    engine.add(std::make_unique<Audio>(config.headless));
    engine.add(std::make_unique<ChildProcesses>());
    engine.add(std::make_unique<HttpClient>());  // last added, first gone: finishes its requests first
}

}  // namespace vs
