#include "png_out.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

std::string writePatternPng(const PatternMap& map, const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, map.width, map.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return std::string("cannot create image: ") + SDL_GetError();
    auto* bytes = static_cast<std::uint8_t*>(surface->pixels);
    // Zero every byte (padding included) so identical input always yields identical files.
    std::memset(bytes, 0, static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h));
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            std::memcpy(bytes + static_cast<std::ptrdiff_t>(y) * surface->pitch + static_cast<std::ptrdiff_t>(x) * 4,
                        map.pixels[static_cast<std::size_t>(y * map.width + x)].data(), 4);
    std::string error;
    if (IMG_SavePNG(surface, path.c_str()) != 0) error = "cannot write " + path + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return error;
}
