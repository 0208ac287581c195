#pragma once

#include <string>
#include <vector>

#include "legend.h"

// One colour map: rows of pixels, top row first as the text file shows them.
struct PatternMap {
    std::string name;  // the file's stem: maps/p01.txt gives patterns/p01.png
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row-major, top row first
};

// Reads a map: '#' lines are comments, every other line is one row of the same width, one legend
// character per cell. Throws MapError naming the file, line and column.
PatternMap loadPatternMap(const std::string& path, const std::string& name, const Legend& legend);
