#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Rgba = std::array<std::uint8_t, 4>;

// Which colour each map character stands for. '.' is always the empty cell (fully transparent).
using Legend = std::map<char, Rgba>;

// Reads lines "X #rrggbbaa  # note"; '#' at the start of a line is a comment. Throws MapError.
Legend loadLegend(const std::string& path);

// All lines of a text file, line endings and trailing spaces removed. Throws MapError.
std::vector<std::string> readLines(const std::string& path);
