/*
 * Turns sprite and image names into pixels in memory, reading PNG files and JSON sheets from the
 * assets directory the first time a name is asked for. A sprite name is looked up among the frames
 * already made, then as a frame of a sheet, then as a PNG of its own; sheets, lone sprites and
 * plain images share one decoded copy per file. The library owns what it loads and hands out raw
 * pointers, so a Sprite or Image must not outlive it. Loading problems are thrown as LoadError,
 * which the scene field readers pass on to their load context.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include "engine/core/Engine.h"
#include "engine/data/Assets.h"

namespace vs {

namespace {
// Equal to kWorldPixelsPerUnit, so such a frame is drawn 1:1 (16 / 16); a sheet that declares 32
// is drawn at half its pixel size.
constexpr float kDefaultPixelsPerUnit = 16;

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool isFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// Purely textual: "a/../b.png" and "b.png" give one key, without touching the disk or following
// links.
std::string fileKey(const std::filesystem::path& file) { return file.lexically_normal().generic_string(); }

// Larger than any sheet or pattern the game draws; decoding a bigger one costs gigabytes.
constexpr uint32_t kMaxImageSide = 4096;
// 4,194,304 pixels, or 16 MB once decoded to RGBA. It is a tighter bound than the side limit
// alone: 4096x1024 just passes, 4096x1025 does not.
constexpr uint64_t kMaxImagePixels = 4u << 20;

// Reads the PNG signature and header size before any decoder sees the file; empty when fine.
std::string pngHeaderProblem(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Signature (8 bytes), chunk length (4), chunk type (4), width (4) and height (4): all that
    // has to be read to know the size.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return "too short to be a PNG image";
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(kSignature, kSignature + 8, head) || !std::equal(head + 12, head + 16, "IHDR")) return "not a PNG image";
    // PNG stores numbers with the high byte first, so bytes 0, 0, 1, 0 make 256 whatever the
    // machine's own order.
    const auto be32 = [&](int at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | uint32_t(head[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || uint64_t(w) * h > kMaxImagePixels)
        return "declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, beyond the " +
               std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide) + " (4 megapixel) limit";
    return {};
}

// Only the PNG decoder: a file named .png holding another format is refused above, never guessed.
// libpng's own API keeps its complaint in the image's message, where a damaged file makes one
// error line of ours rather than a line printed by the library as well.
SDL_Surface* decodePng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Never returns: it throws, and the pointer return type only lets callers write "return
    // fail(...)". Anything besides the png_image must be freed before calling it.
    const auto fail = [&](const std::string& why) -> SDL_Surface* {
        png_image_free(&png);
        throw LoadError(file.string() + ": cannot be read as an image (" + why + ")");
    };
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return fail(png.message);
    png.format = PNG_FORMAT_RGBA;  // R, G, B, A bytes: SDL's RGBA32 on every machine
    SDL_Surface* rgba =
        SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(png.width), static_cast<int>(png.height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!rgba) return fail(SDL_GetError());
    // The row stride counts components, not bytes; at one byte per component in this format, the
    // surface's pitch can be passed as it is.
    if (!png_image_finish_read(&png, nullptr, rgba->pixels, rgba->pitch, nullptr)) {
        SDL_FreeSurface(rgba);
        return fail(png.message);
    }
    return rgba;
}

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

// Counts y from the bottom, as the world does: in an image 8 high, y = 0 reads stored row 7.
// Outside the image, or with no image set, the answer is transparent black.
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
    // A file already decoded is returned at once. A failure below throws before anything is
    // stored, so the next request tries the file again.
    if (auto it = byName_.find(key); it != byName_.end()) return it->second;
    if (std::string problem = pngHeaderProblem(file); !problem.empty()) throw LoadError(file.string() + ": " + problem);
    SDL_Surface* rgba = decodePng(file);
    // Shared by every library in the process and never reused, because the renderer caches
    // textures by this id: a repeated id would show another image's texture.
    static uint64_t nextId = 1;
    auto image = std::make_unique<SheetImage>();
    image->name = name;
    image->file = file.string();
    image->surface = rgba;
    image->width = rgba->w;
    image->height = rgba->h;
    image->id = nextId++;
    // Stays valid after the move and as images_ grows, since only the owning pointer moves, not
    // the image.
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
        // Zero must be refused as well as negatives, since the renderer divides by this value.
        if (!p.is_number() || p.get<float>() <= 0)
            throw LoadError(where + ": 'pixelsPerUnit' must be a positive number, got " + excerpt(p));
        pixelsPerUnit = p.get<float>();
    }
    // Loaded before the frames because their rects are checked against its size. If a frame then
    // fails, the image stays cached and a retry reuses it.
    const SheetImage* image = loadImage(assetsDir_ / "sprites" / (sheet + ".png"), sheet);

    // Every frame is checked before any is kept, so a faulty sheet leaves nothing half-loaded.
    std::vector<std::unique_ptr<SpriteFrame>> frames;
    for (auto& [frameName, f] : doc["frames"].items()) {
        const std::string at = where + ": frame '" + frameName + "'";
        if (!f.is_object() || !f.contains("rect")) throw LoadError(at + ": needs \"rect\": [x, y, w, h]");
        const json& r = f["rect"];
        if (!r.is_array() || r.size() != 4 ||
            !std::all_of(r.begin(), r.end(), [](const json& e) { return e.is_number_integer(); }))
            throw LoadError(at + ": 'rect' must be four whole numbers [x, y, w, h], got " + excerpt(r));
        // Checked in 64 bits: a corner near INT_MAX plus a size must not wrap into the image.
        const auto whole = [](const json& e) {
            // An unsigned value above INT64_MAX would turn negative when converted; capped
            // instead, it is still far outside any image.
            return e.is_number_unsigned() && e.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : e.get<int64_t>();
        };
        const int64_t x = whole(r[0]), y = whole(r[1]), w = whole(r[2]), h = whole(r[3]);
        // x and y are compared with the image first, so the subtractions cannot go below zero. In
        // an image 64 wide, x = 48 allows w up to 16, and x = 64 leaves no room for any width.
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > image->width || y > image->height || w > image->width - x ||
            h > image->height - y)
            throw LoadError(at + ": rect " + excerpt(r) + " lies outside the " + std::to_string(image->width) + "x" +
                            std::to_string(image->height) + " image (" + image->file + ")");
        auto frame = std::make_unique<SpriteFrame>();
        frame->name = sheet + "/" + frameName;
        frame->image = image;
        frame->x = static_cast<int>(x);
        frame->y = static_cast<int>(y);
        frame->w = static_cast<int>(w);
        frame->h = static_cast<int>(h);
        // A fraction of the frame from its bottom-left corner: [0.5, 0] is the middle of the
        // bottom edge. Values outside 0 to 1 are accepted and put the pivot outside the frame.
        if (f.contains("pivot")) {
            if (!isNumberList(f["pivot"], 2)) throw LoadError(at + ": 'pivot' must be [x, y], got " + excerpt(f["pivot"]));
            frame->pivot = {f["pivot"][0].get<float>(), f["pivot"][1].get<float>()};
        }
        frame->pixelsPerUnit = pixelsPerUnit;
        frames.push_back(std::move(frame));
    }
    for (auto& frame : frames) {
        std::string name = frame->name;
        frames_[name] = std::move(frame);
    }
    // Set last, so a sheet that failed is read again on the next request.
    sheetsLoaded_[sheet] = true;
}

Sprite SpriteLibrary::sprite(std::string_view name) {
    if (auto it = frames_.find(name); it != frames_.end()) return {it->second.get()};
    // Names come from data files: they must stay inside the assets directory.
    if (!plainAssetName(name))
        throw LoadError("invalid sprite name " + excerpt(json(std::string(name))) + " (a plain name under sprites/)");
    const std::string full(name);
    const std::filesystem::path sprites = assetsDir_ / "sprites";

    // Split at the last slash, so sheets may sit in folders: "props/tower/door" is frame "door" of
    // sheet "props/tower".
    size_t slash = full.rfind('/');
    if (slash != std::string::npos) {
        std::string sheet = full.substr(0, slash);
        std::filesystem::path jsonFile = sprites / (sheet + ".json");
        // Once a sheet exists it decides alone: a frame missing from it is an error, even if a PNG
        // of that full name exists.
        if (sheetsLoaded_.count(sheet) || isFile(jsonFile)) {
            if (!sheetsLoaded_.count(sheet)) loadSheet(sheet, jsonFile);
            if (auto it = frames_.find(name); it != frames_.end()) return {it->second.get()};
            throw LoadError("unknown sprite frame '" + full.substr(slash + 1) + "' in sheet '" + sheet + "' (" +
                            jsonFile.string() + ")");
        }
    }

    // No sheet: the whole PNG is one frame.
    std::filesystem::path png = sprites / (full + ".png");
    if (!isFile(png)) {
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

// Names start at the assets directory, not at sprites/ as in sprite(). The cache is asked before
// the disk, so a loaded image is still found if its file has since gone.
Image SpriteLibrary::image(std::string_view name) {
    if (!plainAssetName(name))
        throw LoadError("invalid image name " + excerpt(json(std::string(name))) + " (a plain name under assets/)");
    std::filesystem::path png = assetsDir_ / (std::string(name) + ".png");
    if (auto it = byName_.find(fileKey(png)); it != byName_.end()) return {it->second};
    if (!isFile(png)) throw LoadError("unknown image '" + std::string(name) + "' (no " + png.string() + ")");
    return {loadImage(png, std::string(name))};
}

void FieldIO<Sprite>::read(const json& j, Sprite& out, LoadContext& ctx) {
    // Null and the empty string both mean no sprite.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.fail("expected a sprite name such as \"knight/idle_0\", or null, got " + excerpt(j));
    try {
        out = ctx.engine.module<SpriteLibrary>().sprite(j.get<std::string>());
    } catch (const LoadError& e) {
        ctx.fail(e.what());
    }
}

// Writes the full name, "sheet/frame" or that of a lone PNG, which read() resolves to the same
// frame.
json FieldIO<Sprite>::write(const Sprite& s) { return s.frame ? json(s.frame->name) : json(nullptr); }

void FieldIO<Image>::read(const json& j, Image& out, LoadContext& ctx) {
    // Only null clears an image; unlike for a sprite, an empty string goes on to the lookup.
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.fail("expected an image name such as \"patterns/p01\", got " + excerpt(j));
    try {
        out = ctx.engine.module<SpriteLibrary>().image(j.get<std::string>());
    } catch (const LoadError& e) {
        ctx.fail(e.what());
    }
}

json FieldIO<Image>::write(const Image& s) { return s.image ? json(s.image->name) : json(nullptr); }

}  // namespace vs
