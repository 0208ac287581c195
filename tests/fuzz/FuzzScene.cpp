// A scene file as any bytes: a clean load or one LoadError, then a few frames.
#include "engine/EngineModules.h"
#include "engine/data/LoadContext.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    // Never destroyed: at exit the game's own statics (the ad service) are gone before it would be.
    static vs::FullEngine& engine = *new vs::FullEngine(vs::EngineConfig{VS_SOURCE_ASSETS, {}, 1, true});
    const auto file = vs::fuzz::scratch() / "scene.json";
    vs::fuzz::writeFile(file, data, size);
    try {
        engine.loadSceneNow(file.string());
        for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60.0f);
    } catch (const vs::LoadError&) {}
    return 0;
}
