#pragma once
#include <string>

#include "engine/ui/TextLayout.h"
#include "engine/ui/Widget.h"

namespace vs {

// A line (or lines, split at '\n') of text in its rectangle, drawn with a TrueType font and
// never outside the rectangle: too long a text is cut, or shrunk when shrinkToFit is on.
class Text : public Widget {
public:
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans-Bold.ttf";
    static void describe(Schema<Text>& s);

    std::string text;
    float fontSize = 48;           // reference pixels
    std::string align = "center";  // "left", "center" or "right"
    std::string font = kDefaultFont;
    bool shrinkToFit = false;

    void onCreate() override;
    // The text laid out in a box of this many screen pixels (kept until something changes).
    const TextLayout& layout(Vec2 boxPx, float pixelsPerUnit);
    void draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) override;

private:
    TextStyle style(float pixelsPerUnit) const;
    struct Key {
        std::string text, font, align;
        float fontSize = 0, pixelsPerUnit = 0;
        Vec2 box;
        bool shrink = false;
        bool operator==(const Key&) const = default;
    };
    Key laidOut_;
    TextLayout layout_;
};

}  // namespace vs
