#pragma once

#include <stdexcept>
#include <string>

// Malformed art input: the message already names the file and line, ready to print as one line.
class ArtError : public std::runtime_error {
public:
    ArtError(const std::string& file, int line, const std::string& message);
    ArtError(const std::string& file, const std::string& message);
};
