#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Module.h"
#include "engine/data/FieldIO.h"

struct SDL_Surface;

namespace vs {

// A PNG loaded once: the pixels stay in memory (patterns read them), the renderer makes its
// own texture from them when it first draws.
struct SheetImage {
    std::string name;                // "knight", "patterns/p01"
    std::string file;                // the PNG it was read from, for messages
    SDL_Surface* surface = nullptr;  // RGBA32
    int width = 0, height = 0;
    uint64_t id = 0;  // unique per load, so a renderer's texture cache never mistakes a reloaded image
    SheetImage() = default;
    SheetImage(const SheetImage&) = delete;
    SheetImage& operator=(const SheetImage&) = delete;
    ~SheetImage();
};

// One picture cut from a sheet: a rectangle of pixels and the point that sits on the object.
struct SpriteFrame {
    std::string name;  // "knight/idle_0"
    const SheetImage* image = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // pixels, from the sheet's top-left
    Vec2 pivot{0.5f, 0.5f};          // fraction of the frame, from its bottom-left
    float pixelsPerUnit = 16;
};

// A sprite value as components hold it: a frame of a sheet, or none.
struct Sprite {
    const SpriteFrame* frame = nullptr;
    bool valid() const { return frame != nullptr; }
    bool operator==(const Sprite& o) const { return frame == o.frame; }
};

// An image read pixel by pixel (colour maps); pixel (0, 0) is the bottom-left one.
struct Image {
    const SheetImage* image = nullptr;
    int width() const { return image ? image->width : 0; }
    int height() const { return image ? image->height : 0; }
    Color pixel(int x, int y) const;  // colour channels in 0..1; outside the image: transparent
    std::string name() const { return image ? image->name : std::string(); }
};

// Sprites and images by name, loaded from assets/sprites/ (a sheet NAME.png with NAME.json
// listing its frames, or a plain PNG as one frame) and, for images, from assets/.
class SpriteLibrary : public Module {
public:
    explicit SpriteLibrary(std::filesystem::path assetsDir);
    ~SpriteLibrary() override;
    // "knight/idle_0" (a frame of sheet knight) or "ground" (a whole PNG). Throws LoadError.
    Sprite sprite(std::string_view name);
    // "patterns/p01" → assets/patterns/p01.png. Throws LoadError.
    Image image(std::string_view name);
    const std::vector<std::unique_ptr<SheetImage>>& images() const { return images_; }

private:
    const SheetImage* loadImage(const std::filesystem::path& file, const std::string& name);
    void loadSheet(const std::string& sheet, const std::filesystem::path& jsonFile);
    std::filesystem::path assetsDir_;
    std::vector<std::unique_ptr<SheetImage>> images_;
    std::map<std::string, std::unique_ptr<SpriteFrame>, std::less<>> frames_;
    std::map<std::string, const SheetImage*, std::less<>> byName_;  // by image file
    std::map<std::string, bool, std::less<>> sheetsLoaded_;
};

template <>
struct FieldIO<Sprite> {  // "knight/idle_0", or null for none
    static void read(const json& j, Sprite& out, LoadContext& ctx);
    static json write(const Sprite& s);
};

template <>
struct FieldIO<Image> {  // "patterns/p01"
    static void read(const json& j, Image& out, LoadContext& ctx);
    static json write(const Image& s);
};

}  // namespace vs
