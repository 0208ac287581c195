// A screenshot from the built `vaultspire run --screenshot`, as plain RGB read with SDL_image,
// and where two of them differ: what the screenshot tests check pixels with.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace vs::play {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        std::unique_ptr<SDL_Surface, SurfaceFree> loaded(IMG_Load(file.c_str()));
        if (loaded) rgb_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0));
    }
    bool ok() const { return rgb_ != nullptr; }
    int width() const { return rgb_->w; }
    int height() const { return rgb_->h; }
    const Uint8* at(int x, int y) const { return static_cast<const Uint8*>(rgb_->pixels) + y * rgb_->pitch + x * 3; }
    bool is(int x, int y, Uint8 r, Uint8 g, Uint8 b) const {
        const Uint8* p = at(x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    }
    bool black(int x, int y) const { return is(x, y, 0, 0, 0); }
    bool rowBlack(int y) const {
        for (int x = 0; x < width(); ++x)
            if (!black(x, y)) return false;
        return true;
    }
    bool differs(const Picture& o, int x, int y) const {
        const Uint8 *a = at(x, y), *b = o.at(x, y);
        return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    }

private:
    std::unique_ptr<SDL_Surface, SurfaceFree> rgb_;
};

// The smallest rectangle holding every pixel added to it (inclusive edges).
struct PixelBox {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// Where two frames differ.
inline PixelBox changedBetween(const Picture& a, const Picture& b) {
    PixelBox c;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.differs(b, x, y)) c.add(x, y);
    return c;
}

}  // namespace vs::play
