#pragma once

#include <string>

#include "pattern_map.h"

// Saves the map as an RGBA PNG, one pixel per cell. Returns an error text, empty on success.
std::string writePatternPng(const PatternMap& map, const std::string& path);
