/*
 * Writes the frame index as JSON text by hand, pairing each frame with the packed rect at the same
 * position.
 */
#include "json_index.h"

#include "engine/core/NumberText.h"

std::string formatSheetIndex(const Sheet& sheet, const PackedSheet& packed, int pixelsPerUnit) {
    std::string json = "{ \"pixelsPerUnit\": " + std::to_string(pixelsPerUnit) + ", \"frames\": {\n";
    for (std::size_t index = 0; index < sheet.frames.size(); ++index) {
        const Frame& frame = sheet.frames[index];
        const PixelRect& rect = packed.rects[index];
        // Names go in unescaped, which works because the sheet parser admits only letters, digits,
        // '_' and '-'.
        json += "  \"" + frame.name + "\": { \"rect\": [" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                std::to_string(rect.width) + ", " + std::to_string(rect.height) + "], \"pivot\": [" +
                vs::fractionText(frame.pivotX) + ", " + vs::fractionText(frame.pivotY) + "] }";
        // JSON allows no trailing comma, so the last frame gets a bare newline.
        json += index + 1 < sheet.frames.size() ? ",\n" : "\n";
    }
    json += "} }\n";
    return json;
}
