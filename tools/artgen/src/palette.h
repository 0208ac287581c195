#pragma once

#include "rgba.h"

#include <array>
#include <string>

// One character per colour; '.' is always transparent and may not be redefined.
struct Palette {
    std::array<Rgba, 256> colours{};
    std::array<bool, 256> defined{};

    bool has(char symbol) const { return defined[static_cast<unsigned char>(symbol)]; }
    Rgba colour(char symbol) const { return colours[static_cast<unsigned char>(symbol)]; }
};

inline constexpr char kTransparentSymbol = '.';
inline constexpr char kCommentSymbol = '#';

// Reads lines "X #rrggbb" or "X #rrggbbaa" (an optional "# note" may follow). Throws ArtError.
Palette loadPalette(const std::string& path);
