/*
 * Turns a string into positioned lines ready to be painted. The text is sanitised, characters
 * without a glyph are replaced, and the result is split at newlines, optionally shrunk, then cut
 * and aligned line by line. Measuring goes through fonts that uiFont opens and caches by file and
 * size. An empty layout with pixelSize 0 is the answer when the box, the size or the font is
 * unusable.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace vs {

namespace {
constexpr int kMaxPixelSize = 1024;  // a font larger than this is a data fault, not a design
constexpr int kMaxLineWidth = 8192;  // a rendered line must stay within any texture size limit
constexpr size_t kMaxOpenFonts = 48;

// Gives 0 both for empty text and for a failed measurement; layoutText skips a line of width 0.
int widthOf(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// The longest prefix (or suffix) of whole code points no wider than maxWidth.
std::string fitLine(TTF_Font* font, const std::string& line, int maxWidth, bool keepEnd) {
    if (widthOf(font, line) <= maxWidth) return line;
    const size_t count = utf8::length(line);
    auto part = [&](size_t n) {
        // To keep the end, the first count - n code points are dropped. Cutting at prefixBytes
        // never splits a character.
        return keepEnd ? line.substr(utf8::prefixBytes(line, count - n)) : line.substr(0, utf8::prefixBytes(line, n));
    };
    size_t lo = 0, hi = count;  // part(lo) fits, part(hi) does not
    // Halves the range until the two are neighbours. With 10 code points of which 6 fit, (lo, hi)
    // goes (0, 10), (5, 10), (5, 7), (6, 7) and part(6) is returned. If not even one fits, the
    // result is empty.
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        (widthOf(font, part(mid)) <= maxWidth ? lo : hi) = mid;
    }
    return part(lo);
}

// Gives at least one line, so the height sums that use size() - 1 never go below zero. Empty text
// gives one empty line, and "a\n" gives "a" and an empty one. A carriage return at a line's end is
// dropped.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

bool fits(TTF_Font* font, const std::vector<std::string>& lines, Vec2 box) {
    // Line skips between the lines plus one full font height: 3 lines with a skip of 20 and a
    // height of 24 need 2 * 20 + 24 = 64 pixels.
    const float height = static_cast<float>((static_cast<int>(lines.size()) - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font));
    if (height > box.y) return false;
    for (const std::string& line : lines)
        if (static_cast<float>(widthOf(font, line)) > box.x) return false;
    return true;
}

float widest(TTF_Font* font, const std::vector<std::string>& lines) {
    int w = 0;
    for (const std::string& line : lines) w = std::max(w, widthOf(font, line));
    return static_cast<float>(w);
}
}  // namespace

// Writes out only on a match, so an unknown name leaves the caller's value as it was.
bool parseTextAlign(std::string_view name, TextAlign& out) {
    if (name == "left")
        out = TextAlign::Left;
    else if (name == "center")
        out = TextAlign::Center;
    else if (name == "right")
        out = TextAlign::Right;
    else
        return false;
    return true;
}

namespace {
// Fonts stay open for the program's life; closed at exit so leak checkers see a clean run.
struct OpenFonts : std::map<std::pair<std::string, int>, TTF_Font*> {
    void closeAll() {
        for (auto& [key, font] : *this)
            if (font) TTF_CloseFont(font);
        // The entries must go with the fonts, or uiFont would hand out closed handles.
        clear();
    }
    ~OpenFonts() { closeAll(); }
};
}  // namespace

// The map owns the fonts: callers must not close them. A later call for a new size may close every
// open font, so a pointer should be used before the next call and not be stored.
TTF_Font* uiFont(const std::string& file, int pixelSize) {
    static OpenFonts open;
    static std::set<std::string> reported;
    // A failed start is not kept, so the next call tries again, but the warning is logged once.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (reported.insert("").second) log::warn(std::string("fonts cannot be used: ") + TTF_GetError());
        return nullptr;
    }
    auto key = std::make_pair(file, pixelSize);
    if (auto it = open.find(key); it != open.end()) return it->second;
    if (open.size() >= kMaxOpenFonts) {
        // Shrinking text tries many sizes; the ones in use are reopened on demand.
        open.closeAll();
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font && reported.insert(file).second)
        log::warn("font '" + file + "' cannot be opened (" + TTF_GetError() + "): its text is not drawn");
    // A failed open is stored as nullptr too, which spares further tries until closeAll empties
    // the map. The reported set outlives that, so the warning is not repeated.
    open[key] = font;
    return font;
}

std::string withProvidedGlyphs(TTF_Font* font, std::string_view wellFormed) {
    // U+FFFD where the font has it, else '?': a name in another script still shows something.
    const std::string substitute = TTF_GlyphIsProvided32(font, 0xFFFD) ? "\xEF\xBF\xBD" : "?";
    std::string out;
    out.reserve(wellFormed.size());
    for (size_t i = 0; i < wellFormed.size();) {
        auto c = static_cast<unsigned char>(wellFormed[i]);
        // The lead byte gives the length, which holds only for well-formed input. For E2 82 AC, n
        // is 3 and cp grows from 0x02 to 0x82 to 0x20AC.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n = std::min(n, wellFormed.size() - i);
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(wellFormed[i + k]) & 0x3Fu);
        // A newline passes without a glyph check because splitLines still has to find it.
        if (cp == '\n' || TTF_GlyphIsProvided32(font, cp))
            out.append(wellFormed.substr(i, n));
        else
            out += substitute;
        i += n;
    }
    return out;
}

TextLayout layoutText(std::string_view utf8Text, const TextStyle& style, Vec2 box) {
    TextLayout out;
    // Written as negated comparisons so that NaN, which fails each comparison, is turned away as
    // well.
    if (!(box.x >= 1 && box.y >= 1) || !(style.pixelSize >= 1)) return out;
    int size = static_cast<int>(std::min(std::floor(style.pixelSize), static_cast<float>(kMaxPixelSize)));
    TTF_Font* font = uiFont(style.font, size);
    if (!font) return out;
    const std::vector<std::string> lines = splitLines(withProvidedGlyphs(font, utf8::sanitize(utf8Text)));

    if (style.shrinkToFit) {
        // Each try shrinks by the measured overflow, so a few tries reach the fitting size.
        while (size > 1 && !fits(font, lines, box)) {
            const float height =
                static_cast<float>((static_cast<int>(lines.size()) - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font));
            const float width = std::max(widest(font, lines), 1.0f);
            const float ratio = std::min(box.x / width, box.y / height);
            size = std::clamp(static_cast<int>(std::floor(static_cast<float>(size) * ratio)), 1, size - 1);
            font = uiFont(style.font, size);
            if (!font) return out;
        }
    }

    out.pixelSize = size;
    const int lineHeight = TTF_FontHeight(font), lineSkip = std::max(TTF_FontLineSkip(font), 1);
    const float blockHeight = static_cast<float>((static_cast<int>(lines.size()) - 1) * lineSkip + lineHeight);
    // A block taller than the box starts at its top, so the first lines stay readable.
    const float top = blockHeight <= box.y ? (box.y - blockHeight) / 2 : 0;
    const int maxWidth = std::min(static_cast<int>(box.x), kMaxLineWidth);
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = top + static_cast<float>(i) * static_cast<float>(lineSkip);
        if (y >= box.y) break;
        // The blank line has already used its index, so the lines after it keep their gap.
        if (lines[i].empty()) continue;
        TextLine line;
        line.text = fitLine(font, lines[i], maxWidth, style.keepEnd);
        const float w = static_cast<float>(widthOf(font, line.text));
        if (w <= 0) continue;
        float x = 0;
        if (style.align == TextAlign::Center) x = (box.x - w) / 2;
        if (style.align == TextAlign::Right) x = box.x - w;
        x = std::max(x, 0.0f);
        // A line that crosses the bottom edge is cut: at y 40 in a box 60 high, a height of 24
        // becomes 20. Source and destination share the same size, so the copy is not scaled.
        const float h = std::min(static_cast<float>(lineHeight), box.y - y);
        line.src = {0, 0, w, h};
        line.dst = {x, y, w, h};
        out.lines.push_back(std::move(line));
    }
    return out;
}

}  // namespace vs
