// An input file as any bytes: parsed whole, then played against the gameplay scene.
#include "app/InputScript.h"
#include "engine/EngineModules.h"
#include "engine/data/LoadContext.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    vs::InputScript script;
    try {
        script = vs::InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    } catch (const vs::LoadError&) {
        return 0;
    }
    // Never destroyed: at exit the game's own statics (the ad service) are gone before it would be.
    static vs::FullEngine& engine = *new vs::FullEngine(vs::EngineConfig{VS_SOURCE_ASSETS, {}, 1, true});
    engine.loadSceneNow("gameplay");
    try {
        for (uint64_t frame = 0; frame < 8; ++frame) {
            engine.startPending();
            script.applyFrame(engine, frame);
            engine.frame(1.0f / 60.0f);
        }
    } catch (const vs::LoadError&) {}
    return 0;
}
