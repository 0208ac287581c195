#pragma once

#include "rgba.h"

#include <string>
#include <vector>

struct Frame {
    std::string name;
    int width = 0;
    int height = 0;
    double pivotX = 0.5;       // fraction of width, 0 = left edge
    double pivotY = 0.5;       // fraction of height, 0 = bottom edge
    std::vector<Rgba> pixels;  // row-major, top row first
};

struct Sheet {
    std::string name;           // file stem, also the output file stem
    std::vector<Frame> frames;  // in file order, which is the order written out
};
