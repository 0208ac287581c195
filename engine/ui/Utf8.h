#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vs::utf8 {

// Well-formed UTF-8: every broken sequence becomes U+FFFD, so fonts and counts never see junk.
std::string sanitize(std::string_view text);
// The same, without control characters (typed text keeps to one line).
std::string sanitizeTyped(std::string_view text);
// Code points in well-formed UTF-8.
size_t length(std::string_view text);
// Byte offset just past the first `count` code points (the whole size when there are fewer).
size_t prefixBytes(std::string_view text, size_t count);
// Byte offset of the last code point (0 for an empty text).
size_t lastCodePointStart(std::string_view text);

}  // namespace vs::utf8
