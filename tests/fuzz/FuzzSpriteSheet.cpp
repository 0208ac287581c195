// A sprite sheet's JSON index as any bytes, over a real sheet image.
#include "engine/data/LoadContext.h"
#include "engine/render/Sprite.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    const auto assets = vs::fuzz::scratch() / "sheet_assets";
    std::filesystem::create_directories(assets / "sprites");
    // The scratch folder outlasts a single input, so the image is copied only when it is not there
    // yet; copy_file would throw on an existing target.
    if (!std::filesystem::exists(assets / "sprites" / "fuzz.png"))
        std::filesystem::copy_file(std::filesystem::path(VS_SOURCE_ASSETS) / "sprites" / "ui.png",
                                   assets / "sprites" / "fuzz.png");
    vs::fuzz::writeFile(assets / "sprites" / "fuzz.json", data, size);
    vs::SpriteLibrary library(assets);
    // A LoadError is an accepted refusal of the index; any other exception leaves the function and
    // stops the fuzzer.
    try {
        vs::Sprite s = library.sprite("fuzz/bullet_icon");
        (void)s;
    } catch (const vs::LoadError&) {}
    return 0;
}
