#pragma once
#include <charconv>
#include <string>

namespace vs {

// The shortest text that reads back as the same finite number, always with a decimal point or an
// exponent so a reader sees a fraction ("2.0", not "2"). A value that is exactly a float (most game
// values) is written as that float: 0.1 rather than 0.10000000149011612.
inline std::string fractionText(double value) {
    char buffer[64];
    const float single = static_cast<float>(value);
    const std::to_chars_result written = static_cast<double>(single) == value
                                             ? std::to_chars(buffer, buffer + sizeof buffer, single)
                                             : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, written.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace vs
