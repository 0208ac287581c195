/*
 * Flattens the colours into one byte buffer, leaving the size check and encoding to writeRgbaPng.
 */
#include "png_out.h"

#include "rgba_png.h"

std::string writePatternPng(const PatternMap& map, const std::string& path) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(map.pixels.size() * 4);
    for (const Rgba& pixel : map.pixels) rgba.insert(rgba.end(), pixel.begin(), pixel.end());
    return writeRgbaPng(map.width, map.height, rgba, path);
}
