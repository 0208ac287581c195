/*
 * Copies a tightly packed RGBA buffer into an SDL surface and lets SDL_image encode it as a PNG
 * file. SDL failures come back as text, and the surface is freed whether or not the save succeeds.
 */
#include "rgba_png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

std::string writeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba, const std::string& path) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // The size match keeps the row copies below inside rgba.
    if (width < 0 || height < 0 || rgba.size() != rowBytes * static_cast<std::size_t>(height))
        return "cannot write " + path + ": " + std::to_string(rgba.size()) + " bytes do not make " + std::to_string(width) + "x" +
               std::to_string(height) + " RGBA pixels";
    // RGBA32 means bytes in red, green, blue, alpha order on either endianness, matching the
    // buffer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return std::string("cannot create image: ") + SDL_GetError();
    auto* bytes = static_cast<std::uint8_t*>(surface->pixels);
    // Zero every byte (padding included) so identical input always yields identical files.
    std::memset(bytes, 0, static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h));
    // Copied row by row because the surface's pitch may exceed rowBytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(bytes + static_cast<std::ptrdiff_t>(y) * surface->pitch, rgba.data() + static_cast<std::size_t>(y) * rowBytes,
                    rowBytes);
    std::string error;
    if (IMG_SavePNG(surface, path.c_str()) != 0) error = "cannot write " + path + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return error;
}
