/*
 * Puts the position before the message, as "file:line: message" or, without a line, "file:
 * message".
 */
#include "map_error.h"

MapError::MapError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

MapError::MapError(const std::string& file, const std::string& message) : std::runtime_error(file + ": " + message) {}
