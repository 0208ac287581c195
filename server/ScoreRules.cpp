/*
 * Checks the text values of a request and turns them into typed ones. The functions share no
 * state, and a refusal comes back as nullopt or, for a name, as a sentence for the client.
 * decodeSegment restores bytes without asking whether they form UTF-8; for names, that check is
 * made by nameFault.
 */
#include "server/ScoreRules.h"

#include <charconv>

namespace vss {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Code points of well-formed UTF-8 without control characters; nullopt otherwise.
std::optional<size_t> characters(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xC3 starts two bytes. A stray continuation
        // byte such as 0x80 gives 0 and is refused.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return std::nullopt;
        // Keeps the lead byte's payload bits; each later byte adds six. C3 A9 gives 3, then 3 * 64
        // + 0x29 = 0xE9.
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Smallest code point for each length, indexed by n. C0 AF decodes to 0x2F, below 0x80, so
        // it is overlong.
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return std::nullopt;
        i += n;
    }
    return count;
}

}  // namespace

std::string nameFault(std::string_view name) {
    std::optional<size_t> n = characters(name);
    if (!n) return "name must be well-formed UTF-8 without control characters";
    // Counts code points, not bytes: 24 four-byte characters pass at 96 bytes.
    if (*n == 0 || *n > kMaxNameCharacters) return "name must be 1 to 24 characters";
    return {};
}

std::optional<int32_t> parseScore(std::string_view text) {
    // Twelve characters cannot overflow int64_t, and leading zeros within that length are
    // accepted.
    if (text.empty() || text.size() > 12) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12a" parses as 12 but leaves end
    // short of the text's end.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < kMinScore || value > kMaxScore) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int> parseLimit(const std::optional<std::string>& text) {
    if (!text) return kDefaultLimit;
    // "007" is 7, but "0100" is refused for its length.
    if (text->empty() || text->size() > 3) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size() || value < 1 || value > kMaxLimit) return std::nullopt;
    return value;
}

std::optional<std::string> parseBoard(const std::optional<std::string>& text) {
    if (!text) return std::string(kTowerBoard);
    if (text->empty() || text->size() > kMaxBoardLength) return std::nullopt;
    for (char c : *text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return std::nullopt;
    return *text;
}

std::optional<std::string> decodeSegment(std::string_view segment) {
    std::string out;
    out.reserve(segment.size());
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            out += segment[i];
            continue;
        }
        // Both digits must be inside the segment: "a%4" has i = 1 and size 3, so it is refused.
        if (i + 2 >= segment.size()) return std::nullopt;
        int hi = hexValue(segment[i + 1]), lo = hexValue(segment[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the digits, so a decoded '%' is not read again: "%2541" becomes "%41".
        i += 2;
    }
    return out;
}

}  // namespace vss
