#include "engine/render/Sprite.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Engine.h"
#include "engine/data/Assets.h"

namespace vs {

namespace {
constexpr float kDefaultPixelsPerUnit = 16;

// Names come from data files: they must stay inside the assets directory.
bool safeName(std::string_view name) {
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/' &&
           name.find('\\') == std::string_view::npos;
}

std::string fileKey(const std::filesystem::path& file) { return file.lexically_normal().generic_string(); }

bool isNumberList(const json& j, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (auto& e : j)
        if (!e.is_number()) return false;
    return true;
}
}  // namespace

SheetImage::~SheetImage() {
    if (surface) SDL_FreeSurface(surface);
}

Color Image::pixel(int x, int y) const {
    if (!image || !image->surface || x < 0 || y < 0 || x >= image->width || y >= image->height) return {0, 0, 0, 0};
    const SDL_Surface* s = image->surface;
    // RGBA32 keeps the bytes in R, G, B, A order on every machine; rows run top to bottom.
    const auto* p = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(image->height - 1 - y) * s->pitch +
                    static_cast<ptrdiff_t>(x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

SpriteLibrary::SpriteLibrary(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    IMG_Init(IMG_INIT_PNG);  // needs no video: surfaces are plain memory
}

SpriteLibrary::~SpriteLibrary() = default;

const SheetImage* SpriteLibrary::loadImage(const std::filesystem::path& file, const std::string& name) {
    std::string key = fileKey(file);
    if (auto it = byName_.find(key); it != byName_.end()) return it->second;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) throw LoadError(file.string() + ": cannot be read as an image (" + IMG_GetError() + ")");
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) throw LoadError(file.string() + ": cannot be converted to RGBA (" + SDL_GetError() + ")");
    static uint64_t nextId = 1;
    auto image = std::make_unique<SheetImage>();
    image->name = name;
    image->surface = rgba;
    image->width = rgba->w;
    image->height = rgba->h;
    image->id = nextId++;
    const SheetImage* ref = image.get();
    images_.push_back(std::move(image));
    byName_.emplace(key, ref);
    return ref;
}

void SpriteLibrary::loadSheet(const std::string& sheet, const std::filesystem::path& jsonFile) {
    json doc = readJsonFile(jsonFile);
    const std::string where = jsonFile.string();
    if (!doc.is_object() || !doc.contains("frames") || !doc["frames"].is_object())
        throw LoadError(where + ": a sprite sheet needs a \"frames\" object");
    float pixelsPerUnit = kDefaultPixelsPerUnit;
    if (doc.contains("pixelsPerUnit")) {
        const json& p = doc["pixelsPerUnit"];
        if (!p.is_number() || p.get<float>() <= 0)
            throw LoadError(where + ": 'pixelsPerUnit' must be a positive number, got " + p.dump());
        pixelsPerUnit = p.get<float>();
    }
    const SheetImage* image = loadImage(assetsDir_ / "sprites" / (sheet + ".png"), sheet);

    // Every frame is checked before any is kept, so a faulty sheet leaves nothing half-loaded.
    std::vector<std::unique_ptr<SpriteFrame>> frames;
    for (auto& [frameName, f] : doc["frames"].items()) {
        const std::string at = where + ": frame '" + frameName + "'";
        if (!f.is_object() || !f.contains("rect")) throw LoadError(at + ": needs \"rect\": [x, y, w, h]");
        const json& r = f["rect"];
        if (!r.is_array() || r.size() != 4 || !std::all_of(r.begin(), r.end(), [](const json& e) { return e.is_number_integer(); }))
            throw LoadError(at + ": 'rect' must be four whole numbers [x, y, w, h], got " + r.dump());
        auto frame = std::make_unique<SpriteFrame>();
        frame->name = sheet + "/" + frameName;
        frame->image = image;
        frame->x = r[0].get<int>();
        frame->y = r[1].get<int>();
        frame->w = r[2].get<int>();
        frame->h = r[3].get<int>();
        if (frame->w <= 0 || frame->h <= 0 || frame->x < 0 || frame->y < 0 || frame->x + frame->w > image->width ||
            frame->y + frame->h > image->height)
            throw LoadError(at + ": rect " + r.dump() + " lies outside the " + std::to_string(image->width) + "x" +
                            std::to_string(image->height) + " image");
        if (f.contains("pivot")) {
            if (!isNumberList(f["pivot"], 2)) throw LoadError(at + ": 'pivot' must be [x, y], got " + f["pivot"].dump());
            frame->pivot = {f["pivot"][0].get<float>(), f["pivot"][1].get<float>()};
        }
        frame->pixelsPerUnit = pixelsPerUnit;
        frames.push_back(std::move(frame));
    }
    for (auto& frame : frames) {
        std::string name = frame->name;
        frames_[name] = std::move(frame);
    }
    sheetsLoaded_[sheet] = true;
}

Sprite SpriteLibrary::sprite(std::string_view name) {
    if (auto it = frames_.find(name); it != frames_.end()) return {it->second.get()};
    if (!safeName(name)) throw LoadError("invalid sprite name '" + std::string(name) + "'");
    const std::string full(name);
    const std::filesystem::path sprites = assetsDir_ / "sprites";

    size_t slash = full.rfind('/');
    if (slash != std::string::npos) {
        std::string sheet = full.substr(0, slash);
        std::filesystem::path jsonFile = sprites / (sheet + ".json");
        if (sheetsLoaded_.count(sheet) || std::filesystem::exists(jsonFile)) {
            if (!sheetsLoaded_.count(sheet)) loadSheet(sheet, jsonFile);
            if (auto it = frames_.find(name); it != frames_.end()) return {it->second.get()};
            throw LoadError("unknown sprite frame '" + full.substr(slash + 1) + "' in sheet '" + sheet + "' (" +
                            jsonFile.string() + ")");
        }
    }

    // No sheet: the whole PNG is one frame.
    std::filesystem::path png = sprites / (full + ".png");
    if (!std::filesystem::exists(png)) {
        std::string sheetNote = slash == std::string::npos
                                    ? std::string()
                                    : "no sheet " + (sprites / (full.substr(0, slash) + ".json")).string() + " and ";
        throw LoadError("unknown sprite '" + full + "' (" + sheetNote + "no image " + png.string() + ")");
    }
    const SheetImage* image = loadImage(png, full);
    auto frame = std::make_unique<SpriteFrame>();
    frame->name = full;
    frame->image = image;
    frame->w = image->width;
    frame->h = image->height;
    frame->pixelsPerUnit = kDefaultPixelsPerUnit;
    SpriteFrame* ref = frame.get();
    frames_[full] = std::move(frame);
    return {ref};
}

Image SpriteLibrary::image(std::string_view name) {
    if (!safeName(name)) throw LoadError("invalid image name '" + std::string(name) + "'");
    std::filesystem::path png = assetsDir_ / (std::string(name) + ".png");
    if (auto it = byName_.find(fileKey(png)); it != byName_.end()) return {it->second};
    if (!std::filesystem::exists(png)) throw LoadError("unknown image '" + std::string(name) + "' (no " + png.string() + ")");
    return {loadImage(png, std::string(name))};
}

void FieldIO<Sprite>::read(const json& j, Sprite& out, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.fail("expected a sprite name such as \"knight/idle_0\", or null, got " + j.dump());
    try {
        out = ctx.engine.module<SpriteLibrary>().sprite(j.get<std::string>());
    } catch (const LoadError& e) {
        ctx.fail(e.what());
    }
}

json FieldIO<Sprite>::write(const Sprite& s) { return s.frame ? json(s.frame->name) : json(nullptr); }

void FieldIO<Image>::read(const json& j, Image& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.fail("expected an image name such as \"patterns/p01\", got " + j.dump());
    try {
        out = ctx.engine.module<SpriteLibrary>().image(j.get<std::string>());
    } catch (const LoadError& e) {
        ctx.fail(e.what());
    }
}

json FieldIO<Image>::write(const Image& s) { return s.image ? json(s.image->name) : json(nullptr); }

}  // namespace vs
