// Draws the program's icons at every size a desktop or a home screen asks for, from the knight of
// assets/sprites/icon.png (pixel art at 16 px, each pixel doubled): whole-number nearest scaling,
// so every art pixel stays a square, centred on a clear square where a size is no multiple of 16.
//   vaultspire-icons assets/sprites/icon.png packaging/icons     -> packaging/icons/NxN.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rgba_png.h"

namespace {

constexpr int kArt = 16;  // the knight's pixels a side
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};

struct Art {
    std::vector<std::uint8_t> rgba;  // kArt x kArt, four bytes a pixel
};

// The icon sheet's picture, read at every other pixel: the art itself.
bool readArt(const std::string& file, Art& art) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        std::fprintf(stderr, "%s: cannot be read: %s\n", file.c_str(), IMG_GetError());
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s || s->w != 2 * kArt || s->h != 2 * kArt) {
        std::fprintf(stderr, "%s: expected a %dx%d picture\n", file.c_str(), 2 * kArt, 2 * kArt);
        if (s) SDL_FreeSurface(s);
        return false;
    }
    art.rgba.resize(kArt * kArt * 4);
    for (int y = 0; y < kArt; ++y)
        for (int x = 0; x < kArt; ++x) {
            const auto* p = static_cast<const std::uint8_t*>(s->pixels) + 2 * y * s->pitch + 2 * x * 4;
            for (int c = 0; c < 4; ++c) art.rgba[(y * kArt + x) * 4 + c] = p[c];
        }
    SDL_FreeSurface(s);
    return true;
}

std::vector<std::uint8_t> drawIcon(const Art& art, int size) {
    const int k = size / kArt, offset = (size - kArt * k) / 2;
    std::vector<std::uint8_t> out(size * size * 4, 0);
    for (int y = 0; y < kArt * k; ++y)
        for (int x = 0; x < kArt * k; ++x)
            for (int c = 0; c < 4; ++c)
                out[((y + offset) * size + x + offset) * 4 + c] = art.rgba[((y / k) * kArt + x / k) * 4 + c];
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vaultspire-icons ICON_PNG OUT_DIR\n");
        return 2;
    }
    Art art;
    if (!readArt(argv[1], art)) return 2;
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    for (int size : kSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
        const std::string file = (std::filesystem::path(argv[2]) / name).string();
        std::string error = writeRgbaPng(size, size, drawIcon(art, size), file);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
