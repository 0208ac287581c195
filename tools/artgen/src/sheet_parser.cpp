/*
 * Turns the text of one sheet into frames of resolved colours, stopping with an ArtError at the
 * first fault. loadSheet walks the lines with a single index: parseHeader reads a frame's name,
 * size and pivot, and then exactly height lines go to appendRow, which looks each character up in
 * the palette. Comments and blank lines are skipped only between frames, never inside one.
 */
#include "sheet_parser.h"

#include "art_error.h"
#include "text_lines.h"

#include <charconv>
#include <optional>
#include <set>

namespace {

constexpr int kMaxFrameSide = 1024;
constexpr const char* kHeaderShape = "expected 'frame NAME WIDTHxHEIGHT pivot PX PY'";

// The whole text must be a number from 1 to kMaxFrameSide. "32px" fails because parsing stops at
// the p, and a value too big for int fails through the error code.
std::optional<int> parseSide(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || value < 1 || value > kMaxFrameSide) return std::nullopt;
    return value;
}

std::optional<double> parseFraction(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    // The range test is negated so that NaN, for which both comparisons are false, is refused too.
    if (error != std::errc() || rest != end || !(value >= 0.0 && value <= 1.0)) return std::nullopt;
    return value;
}

Frame parseHeader(const std::string& path, int lineNumber, const std::string& line) {
    const std::vector<std::string> words = splitWords(line);
    // The count is exact, so a note after the pivot makes the header invalid.
    if (words.size() != 6 || words[0] != "frame" || words[3] != "pivot") {
        throw ArtError(path, lineNumber, kHeaderShape);
    }
    Frame frame;
    frame.name = words[1];
    if (!isPlainName(frame.name)) {
        throw ArtError(path, lineNumber, "frame name '" + frame.name + "' may only use a-z A-Z 0-9 _ -");
    }
    const std::string& size = words[2];
    // Splits at the first x: "16x24" gives 16 and 24, while "16x24x2" leaves "24x2", which
    // parseSide refuses.
    const std::size_t cross = size.find('x');
    std::optional<int> width = cross == std::string::npos ? std::nullopt : parseSide(size.substr(0, cross));
    std::optional<int> height = cross == std::string::npos ? std::nullopt : parseSide(size.substr(cross + 1));
    if (!width || !height) {
        throw ArtError(path, lineNumber,
                       "bad frame size '" + size + "', expected WIDTHxHEIGHT from 1 to " + std::to_string(kMaxFrameSide));
    }
    std::optional<double> pivotX = parseFraction(words[4]);
    std::optional<double> pivotY = parseFraction(words[5]);
    if (!pivotX || !pivotY) {
        throw ArtError(path, lineNumber, "bad pivot '" + words[4] + " " + words[5] + "', expected two fractions from 0 to 1");
    }
    frame.width = *width;
    frame.height = *height;
    frame.pivotX = *pivotX;
    frame.pivotY = *pivotY;
    return frame;
}

void appendRow(const std::string& path, int lineNumber, const std::string& row, const Palette& palette, Frame& frame) {
    // Width is at least 1, so a blank line inside a frame fails here instead of being skipped.
    if (static_cast<int>(row.size()) != frame.width) {
        throw ArtError(
            path, lineNumber,
            "frame '" + frame.name + "' row is " + std::to_string(row.size()) + " wide, expected " + std::to_string(frame.width));
    }
    for (std::size_t column = 0; column < row.size(); ++column) {
        const char symbol = row[column];
        // Tested before the palette, so the transparent symbol needs no palette entry.
        if (symbol == kTransparentSymbol) {
            frame.pixels.push_back(Rgba{});
        } else if (palette.has(symbol)) {
            frame.pixels.push_back(palette.colour(symbol));
        } else {
            throw ArtError(path, lineNumber,
                           "unknown palette character '" + std::string(1, symbol) + "' in column " + std::to_string(column + 1));
        }
    }
}

}  // namespace

bool isPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        // Explicit ASCII ranges keep the answer independent of the locale. Dots and slashes are
        // excluded, so a name stays a single path component.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

Sheet loadSheet(const std::string& path, const std::string& sheetName, const Palette& palette) {
    const std::vector<std::string> lines = readTextLines(path);
    Sheet sheet;
    sheet.name = sheetName;
    std::set<std::string> seenNames;

    std::size_t index = 0;
    while (index < lines.size()) {
        const std::string& line = lines[index];
        // Taken before index moves on, and counted from 1, so header faults name the header's own
        // line.
        const int lineNumber = static_cast<int>(index) + 1;
        ++index;
        const std::vector<std::string> words = splitWords(line);
        // The empty test must come first, because words[0] does not exist for a blank line.
        if (words.empty() || words[0][0] == kCommentSymbol) continue;

        Frame frame = parseHeader(path, lineNumber, line);
        // insert reports false when the name is already in the set. The comparison is
        // case-sensitive, so "Idle" and "idle" are two frames.
        if (!seenNames.insert(frame.name).second) {
            throw ArtError(path, lineNumber, "frame '" + frame.name + "' defined twice");
        }
        frame.pixels.reserve(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
        for (int row = 0; row < frame.height; ++row, ++index) {
            if (index >= lines.size()) {
                throw ArtError(path, static_cast<int>(index) + 1,
                               "frame '" + frame.name + "' ends after " + std::to_string(row) + " rows, expected " +
                                   std::to_string(frame.height));
            }
            appendRow(path, static_cast<int>(index) + 1, lines[index], palette, frame);
        }
        sheet.frames.push_back(std::move(frame));
    }
    if (sheet.frames.empty()) throw ArtError(path, "no frames");
    return sheet;
}
