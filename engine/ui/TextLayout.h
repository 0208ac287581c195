#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace vs {

enum class TextAlign { Left, Center, Right };
// "left", "center" or "right"; false for anything else.
bool parseTextAlign(std::string_view name, TextAlign& out);

struct TextStyle {
    std::string font;     // a TrueType file
    float pixelSize = 0;  // wanted font size in screen pixels
    TextAlign align = TextAlign::Center;
    bool shrinkToFit = false;
    bool keepEnd = false;  // a line too long for the box shows its end (text being typed)
};

// One line as it shows: the part of the text that fits, the pixels of its rendering to copy,
// and where they go, relative to the box's top-left and never outside the box.
struct TextLine {
    std::string text;
    Rect src{0, 0, 0, 0};
    Rect dst{0, 0, 0, 0};
};

struct TextLayout {
    int pixelSize = 0;  // font size used; 0 when nothing shows
    std::vector<TextLine> lines;
};

// Lays text out in a box of this many pixels: lines split at '\n', aligned, centred upright,
// shrunk when asked to, and cut to the box. Broken UTF-8 shows as U+FFFD.
TextLayout layoutText(std::string_view utf8, const TextStyle& style, Vec2 boxPx);

// Well-formed UTF-8 with every character the font has no glyph for shown as U+FFFD (or '?').
std::string withProvidedGlyphs(TTF_Font* font, std::string_view wellFormed);

// The font file at this pixel size (a widget's fontFile), opened once; nullptr (logged once per file) when it cannot be.
TTF_Font* uiFont(const std::string& file, int pixelSize);

}  // namespace vs
