#pragma once

#include "sheet.h"

#include <vector>

struct PixelRect {
    int x = 0;
    int y = 0;  // from the top of the image
    int width = 0;
    int height = 0;
};

struct PackedSheet {
    int width = 0;
    int height = 0;
    std::vector<PixelRect> rects;  // one per frame, same order as Sheet::frames
};

// Left to right in file order, wrapping into a new row past maxRowWidth; 1 px of transparent
// space around every frame so neighbours never bleed into each other when sampled. A sheet of
// one frame has no neighbours and no spacing.
PackedSheet packFrames(const Sheet& sheet, int maxRowWidth);
