#include "png_writer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

std::string writeSheetPng(const Sheet& sheet, const PackedSheet& packed, const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, packed.width, packed.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return std::string("cannot create image: ") + SDL_GetError();

    auto* bytes = static_cast<std::uint8_t*>(surface->pixels);
    // Zero every byte (padding included) so identical input always yields identical files.
    std::memset(bytes, 0, static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h));
    for (std::size_t index = 0; index < sheet.frames.size(); ++index) {
        const Frame& frame = sheet.frames[index];
        const PixelRect& rect = packed.rects[index];
        for (int y = 0; y < frame.height; ++y) {
            std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(rect.y + y) * surface->pitch;
            for (int x = 0; x < frame.width; ++x) {
                const Rgba& pixel = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
                std::uint8_t* out = row + static_cast<std::ptrdiff_t>(rect.x + x) * 4;
                out[0] = pixel.r;
                out[1] = pixel.g;
                out[2] = pixel.b;
                out[3] = pixel.a;
            }
        }
    }

    std::string error;
    if (IMG_SavePNG(surface, path.c_str()) != 0) error = "cannot write " + path + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return error;
}
