#include "json_index.h"

#include <charconv>

namespace {

// Shortest round-trip form, always with a decimal point so readers see a fraction (0.0, not 0).
std::string formatFraction(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string formatSheetIndex(const Sheet& sheet, const PackedSheet& packed, int pixelsPerUnit) {
    std::string json = "{ \"pixelsPerUnit\": " + std::to_string(pixelsPerUnit) + ", \"frames\": {\n";
    for (std::size_t index = 0; index < sheet.frames.size(); ++index) {
        const Frame& frame = sheet.frames[index];
        const PixelRect& rect = packed.rects[index];
        json += "  \"" + frame.name + "\": { \"rect\": [" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                std::to_string(rect.width) + ", " + std::to_string(rect.height) + "], \"pivot\": [" +
                formatFraction(frame.pivotX) + ", " + formatFraction(frame.pivotY) + "] }";
        json += index + 1 < sheet.frames.size() ? ",\n" : "\n";
    }
    json += "} }\n";
    return json;
}
