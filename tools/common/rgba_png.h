#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Saves width x height pixels as an RGBA PNG. `rgba` holds four bytes a pixel (red, green, blue,
// alpha), row-major, top row first. Returns an error text, empty on success.
std::string writeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba, const std::string& path);
