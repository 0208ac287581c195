#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vs {

// Plain text lines on standard error. Tests may listen to the lines as well.
namespace log {
void line(std::string_view text);
void warn(std::string_view text);   // prefixed "warning: "
void error(std::string_view text);  // prefixed "error: "
// Developer detail (a service's comings and goings): on standard error only with --verbose,
// always to a sink that listens.
void debug(std::string_view text);
void setVerbose(bool verbose);
// Replaces the sink (nullptr restores standard error); returns the previous one.
using Sink = std::function<void(const std::string&)>;
Sink setSink(Sink sink);
}  // namespace log

}  // namespace vs
