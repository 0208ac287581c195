#include "sheet_packer.h"

#include <algorithm>

namespace {
constexpr int kSpacing = 1;
}

PackedSheet packFrames(const Sheet& sheet, int maxRowWidth) {
    PackedSheet packed;
    int cursorX = kSpacing;
    int cursorY = kSpacing;
    int rowHeight = 0;
    for (const Frame& frame : sheet.frames) {
        const bool rowHasFrames = cursorX > kSpacing;
        if (rowHasFrames && cursorX + frame.width + kSpacing > maxRowWidth) {
            cursorY += rowHeight + kSpacing;
            cursorX = kSpacing;
            rowHeight = 0;
        }
        packed.rects.push_back(PixelRect{cursorX, cursorY, frame.width, frame.height});
        cursorX += frame.width + kSpacing;
        rowHeight = std::max(rowHeight, frame.height);
        packed.width = std::max(packed.width, cursorX);
    }
    packed.height = cursorY + rowHeight + kSpacing;
    return packed;
}
