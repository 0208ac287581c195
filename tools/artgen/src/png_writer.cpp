/*
 * Pastes a sheet's frames into one RGBA buffer at the places the packer chose, then passes the
 * buffer to writeRgbaPng, whose error text is returned unchanged.
 */
#include "png_writer.h"

#include "rgba_png.h"

std::string writeSheetPng(const Sheet& sheet, const PackedSheet& packed, const std::string& path) {
    // Starting from zero leaves the spacing transparent, since the loops write only inside the
    // rects.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(packed.width) * static_cast<std::size_t>(packed.height) * 4, 0);
    for (std::size_t index = 0; index < sheet.frames.size(); ++index) {
        const Frame& frame = sheet.frames[index];
        const PixelRect& rect = packed.rects[index];
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const Rgba& pixel = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
                // In an image 10 wide with a rect at (1, 1), frame pixel (2, 0) starts at byte (1
                // * 10 + 3) * 4 = 52.
                std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(rect.y + y) * static_cast<std::size_t>(packed.width) +
                                                   static_cast<std::size_t>(rect.x + x)) *
                                                      4;
                out[0] = pixel.r;
                out[1] = pixel.g;
                out[2] = pixel.b;
                out[3] = pixel.a;
            }
        }
    }
    return writeRgbaPng(packed.width, packed.height, rgba, path);
}
