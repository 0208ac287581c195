#include "app/JsonText.h"

#include <charconv>
#include <cmath>

namespace vs {

namespace {

void appendNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";  // JSON has no infinity or NaN
        return;
    }
    char buf[64];
    float f = static_cast<float>(d);
    auto r = static_cast<double>(f) == d ? std::to_chars(buf, buf + sizeof buf, f) : std::to_chars(buf, buf + sizeof buf, d);
    std::string text(buf, r.ptr);
    // Keep a float a float for whoever reads the trace back.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out += text;
}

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
        case nlohmann::ordered_json::value_t::number_float:
            appendNumber(out, v.get<double>());
            break;
        default:
            out += dumpScalar(v);
    }
}

}  // namespace

std::string jsonLine(const nlohmann::ordered_json& value) {
    std::string out;
    append(out, value);
    return out;
}

}  // namespace vs
