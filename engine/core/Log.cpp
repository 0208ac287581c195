/*
 * Sends each log line to one replaceable sink or, while none is set, to standard error. Plain
 * lines, warnings and errors always reach emit(); debug text does so only with a sink or the
 * verbose flag set.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace vs::log {

namespace {
Sink& sink() {
    static Sink s;
    return s;
}
void emit(std::string text) {
    if (sink()) {
        sink()(text);
        return;
    }
    // Only standard error needs the newline; a sink receives the bare line.
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
}
bool& verboseFlag() {
    static bool verbose = false;
    return verbose;
}
}  // namespace

void debug(std::string_view text) {
    if (sink() || verboseFlag()) emit(std::string(text));
}
void setVerbose(bool verbose) { verboseFlag() = verbose; }

void line(std::string_view text) { emit(std::string(text)); }
void warn(std::string_view text) { emit("warning: " + std::string(text)); }
void error(std::string_view text) { emit("error: " + std::string(text)); }

Sink setSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

}  // namespace vs::log
