/*
 * Turns palette text into two tables indexed by character: the colours, and flags telling which
 * symbols are defined. Blank and comment lines are skipped but still counted, so errors name the
 * true line. Any other line must pass the shape, symbol, duplicate and colour checks before it is
 * stored, and the first bad one throws, so no half-filled palette is returned.
 */
#include "palette.h"

#include "art_error.h"
#include "text_lines.h"

#include <optional>

namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

std::optional<Rgba> parseHexColour(const std::string& token) {
    if (token.size() != 7 && token.size() != 9) return std::nullopt;
    if (token[0] != '#') return std::nullopt;
    std::uint8_t channels[4] = {0, 0, 0, 255};
    // Takes two digits per channel after the '#'. With 7 characters i stops at 2 and alpha keeps
    // its 255; with 9 it reaches 3 and fills alpha. "80" gives 8 * 16 + 0 = 128.
    for (std::size_t i = 0; i * 2 + 1 < token.size(); ++i) {
        auto high = hexDigit(token[1 + i * 2]);
        auto low = hexDigit(token[2 + i * 2]);
        if (!high || !low) return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

Palette loadPalette(const std::string& path) {
    Palette palette;
    int lineNumber = 0;
    for (const std::string& line : readTextLines(path)) {
        ++lineNumber;
        const std::vector<std::string> tokens = splitWords(line);
        // The empty test must come first, as tokens[0] needs a word. A '#' symbol always reads as
        // a comment, so it can never be given a colour.
        if (tokens.empty() || tokens[0][0] == kCommentSymbol) continue;

        const bool hasNote = tokens.size() > 2 && tokens[2][0] == kCommentSymbol;
        if (tokens.size() != 2 && !hasNote) {
            throw ArtError(path, lineNumber, "expected 'X #rrggbb' or 'X #rrggbbaa'");
        }
        if (tokens[0].size() != 1) {
            throw ArtError(path, lineNumber, "palette symbol '" + tokens[0] + "' must be one character");
        }
        const char symbol = tokens[0][0];
        if (symbol == kTransparentSymbol) {
            throw ArtError(path, lineNumber, "'.' is reserved for transparent");
        }
        if (palette.has(symbol)) {
            throw ArtError(path, lineNumber, std::string("palette symbol '") + symbol + "' defined twice");
        }
        const std::optional<Rgba> colour = parseHexColour(tokens[1]);
        if (!colour) {
            throw ArtError(path, lineNumber, "bad colour '" + tokens[1] + "', expected #rrggbb or #rrggbbaa");
        }
        // A plain char may be negative, so the cast keeps the index within 0 to 255.
        palette.colours[static_cast<unsigned char>(symbol)] = *colour;
        palette.defined[static_cast<unsigned char>(symbol)] = true;
    }
    return palette;
}
