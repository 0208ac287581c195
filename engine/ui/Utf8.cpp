/*
 * Decodes UTF-8 one sequence at a time to clean text, and counts or cuts text by code points.
 * Cleaning checks each sequence in full, while the counting and cutting functions only tell
 * continuation bytes from the others. Those give right answers only on well-formed text, so
 * outside text goes through sanitize or sanitizeTyped first.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace vs::utf8 {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence at text[i], or 0 when it is broken.
size_t sequenceAt(std::string_view text, size_t i, uint32_t& codePoint) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    uint32_t cp = 0, min = 0;
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else
        return 0;
    // A sequence cut off by the end of the text counts as broken. Testing this before the loop
    // keeps text[i + k] inside the view.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (!continuation(b)) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codePoint = cp;
    return n;
}

std::string clean(std::string_view text, bool dropControls) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = sequenceAt(text, i, cp);
        if (n == 0) {
            out += kReplacement;
            // Only one byte is skipped, so a good character right after a broken start is still
            // found. A lone E2 82 therefore gives two replacements.
            ++i;
            continue;
        }
        if (!dropControls || !(cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))) out.append(text.substr(i, n));
        i += n;
    }
    return out;
}
}  // namespace

std::string sanitize(std::string_view text) { return clean(text, false); }
std::string sanitizeTyped(std::string_view text) { return clean(text, true); }

size_t length(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
}

size_t prefixBytes(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (continuation(static_cast<unsigned char>(text[i]))) continue;
        // Tested before counting, so the cut falls where the next code point starts and never
        // inside one: for C3 A9 61 and a count of 1 it is offset 2.
        if (seen == count) return i;
        ++seen;
    }
    return text.size();
}

size_t lastCodePointStart(std::string_view text) {
    size_t i = text.size();
    while (i > 0) {
        --i;
        if (!continuation(static_cast<unsigned char>(text[i]))) return i;
    }
    return 0;
}

}  // namespace vs::utf8
