#pragma once

#include "sheet.h"
#include "sheet_packer.h"

#include <string>

// { "pixelsPerUnit": N, "frames": { "NAME": { "rect": [x, y, w, h], "pivot": [px, py] }, ... } }
// with one frame per line, in sheet order.
std::string formatSheetIndex(const Sheet& sheet, const PackedSheet& packed, int pixelsPerUnit);
