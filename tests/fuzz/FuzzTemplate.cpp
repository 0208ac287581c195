// A template file as any bytes, spawned by a scene that names it.
#include "engine/EngineModules.h"
#include "engine/data/LoadContext.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    const auto assets = vs::fuzz::assetsWithOwn("templates");
    static int round = 0;
    // Templates are read once per engine: each input gets a name of its own.
    const std::string name = "fuzz" + std::to_string(round++ % 1000);
    vs::fuzz::writeFile(assets / "templates" / (name + ".json"), data, size);
    const auto scene = vs::fuzz::scratch() / "template_scene.json";
    const std::string text = R"({"objects": [{"name": "Fuzzed", "template": ")" + name + R"("}]})";
    vs::fuzz::writeFile(scene, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    vs::FullEngine engine(vs::EngineConfig{assets, {}, 1, true});
    try {
        engine.loadSceneNow(scene.string());
        engine.frame(1.0f / 60.0f);
    } catch (const vs::LoadError&) {}
    return 0;
}
