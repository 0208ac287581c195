/*
 * Puts the place before the message, in the text what() returns.
 */
#include "art_error.h"

// "a.txt", 3 and "bad" give "a.txt:3: bad".
ArtError::ArtError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

ArtError::ArtError(const std::string& file, const std::string& message) : std::runtime_error(file + ": " + message) {}
