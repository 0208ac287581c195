#pragma once

#include <string>
#include <vector>

// All lines of a text file, with line endings and trailing whitespace removed. Throws ArtError if unreadable.
std::vector<std::string> readTextLines(const std::string& path);

// Whitespace-separated words of one line.
std::vector<std::string> splitWords(const std::string& line);
