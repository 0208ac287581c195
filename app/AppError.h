#pragma once
#include <stdexcept>
#include <string>

namespace vs {

// Ends the program with one line on standard error and this exit code: 2 for a bad
// argument, file or line, 1 for a failure while running.
struct AppError : std::runtime_error {
    AppError(int exitCode, const std::string& message) : std::runtime_error(message), exitCode(exitCode) {}
    int exitCode;
};

}  // namespace vs
