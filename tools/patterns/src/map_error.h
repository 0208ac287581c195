#pragma once

#include <stdexcept>
#include <string>

// Malformed map input: the message names the file and line, ready to print as one line.
class MapError : public std::runtime_error {
public:
    MapError(const std::string& file, int line, const std::string& message);
    MapError(const std::string& file, const std::string& message);
};
