#include "sheet_packer.h"

#include <algorithm>

PackedSheet packFrames(const Sheet& sheet, int maxRowWidth) {
    // A lone frame has no neighbour to bleed into: the sheet is the frame, at its own size
    // (the program's icon must be exactly 32x32 for the desktop's icon folders).
    const int spacing = sheet.frames.size() == 1 ? 0 : 1;
    PackedSheet packed;
    int cursorX = spacing;
    int cursorY = spacing;
    int rowHeight = 0;
    for (const Frame& frame : sheet.frames) {
        const bool rowHasFrames = cursorX > spacing;
        if (rowHasFrames && cursorX + frame.width + spacing > maxRowWidth) {
            cursorY += rowHeight + spacing;
            cursorX = spacing;
            rowHeight = 0;
        }
        packed.rects.push_back(PixelRect{cursorX, cursorY, frame.width, frame.height});
        cursorX += frame.width + spacing;
        rowHeight = std::max(rowHeight, frame.height);
        packed.width = std::max(packed.width, cursorX);
    }
    packed.height = cursorY + rowHeight + spacing;
    return packed;
}
