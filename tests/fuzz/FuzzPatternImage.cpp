// A pattern image as any bytes: refused from its header or read pixel by pixel.
#include "engine/data/LoadContext.h"
#include "engine/render/Sprite.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    const auto assets = vs::fuzz::scratch() / "image_assets";
    std::filesystem::create_directories(assets / "patterns");
    vs::fuzz::writeFile(assets / "patterns" / "fuzz.png", data, size);
    vs::SpriteLibrary library(assets);
    try {
        vs::Image image = library.image("patterns/fuzz");
        for (int y = -1; y <= image.height(); ++y)
            for (int x = -1; x <= image.width(); ++x) (void)image.pixel(x, y);
    } catch (const vs::LoadError&) {}
    return 0;
}
