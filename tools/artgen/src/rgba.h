#pragma once

#include <cstdint>

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;  // all-zero is the one transparent value, so output bytes stay deterministic
};
