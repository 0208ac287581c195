/*
 * Writes a JSON value as one line of text by walking it recursively. Objects and arrays are put
 * together here so that fractions nested at whatever depth go through appendNumber; other values,
 * and the keys, are left to the JSON library's own dump.
 */
#include "app/JsonText.h"

#include <cmath>

#include "engine/core/NumberText.h"

namespace vs {

namespace {

void appendNumber(std::string& out, double d) {
    // JSON has no infinity or NaN
    out += std::isfinite(d) ? fractionText(d) : std::string("null");
}

// An indent of -1 keeps the output on one line. Invalid bytes become the Unicode replacement
// character, where the library's default would throw.
std::string dumpScalar(const nlohmann::ordered_json& v) {
    // Text that is not UTF-8 (a name typed by the player) must not stop the run.
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void append(std::string& out, const nlohmann::ordered_json& v) {
    switch (v.type()) {
        case nlohmann::ordered_json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                // Keys go through the same dump as text values, which adds the quotes and escapes.
                out += dumpScalar(it.key());
                out += ':';
                append(out, it.value());
            }
            out += '}';
            break;
        }
        case nlohmann::ordered_json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += ',';
                first = false;
                append(out, item);
            }
            out += ']';
            break;
        }
        case nlohmann::ordered_json::value_t::number_float: appendNumber(out, v.get<double>()); break;
        // Integers, booleans, null and strings. A whole number stored as an integer therefore does
        // not pass through fractionText.
        default: out += dumpScalar(v);
    }
}

}  // namespace

std::string jsonLine(const nlohmann::ordered_json& value) {
    std::string out;
    append(out, value);
    return out;
}

}  // namespace vs
