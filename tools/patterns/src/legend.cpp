/*
 * Reads the symbol-to-colour table that turns map characters into pixels, and supplies the line
 * reader that map loading shares. Each entry is checked against those before it, so the finished
 * table holds no symbol and no colour twice.
 */
#include "legend.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "map_error.h"

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit; callers test for -1 before combining
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MapError(path, "cannot be read");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

Legend loadLegend(const std::string& path) {
    Legend legend;
    // Entered up front so that map loading looks up '.' like any other symbol.
    legend['.'] = {0, 0, 0, 0};
    std::vector<std::string> lines = readLines(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Counts from 1 and includes blank and comment lines, which readLines keeps.
        int number = static_cast<int>(i) + 1;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string symbol, colour;
        // Words after the colour are ignored. A lone symbol leaves the colour empty, which fails
        // the length test below.
        words >> symbol >> colour;
        if (symbol.size() != 1) throw MapError(path, number, "a symbol is one character, got '" + symbol + "'");
        if (symbol[0] == '.') throw MapError(path, number, "'.' is always the empty cell");
        if (legend.count(symbol[0])) throw MapError(path, number, "'" + symbol + "' is listed twice");
        if (colour.size() != 9 || colour[0] != '#') throw MapError(path, number, "expected #rrggbbaa, got '" + colour + "'");
        Rgba rgba{};
        for (size_t c = 0; c < 4; ++c) {
            // Channel c has its digits at 1 + 2c and 2 + 2c: in "#ff8000ff", c = 1 reads '8' and
            // '0', giving 128.
            int hi = hexValue(colour[1 + 2 * c]), lo = hexValue(colour[2 + 2 * c]);
            if (hi < 0 || lo < 0) throw MapError(path, number, "expected #rrggbbaa, got '" + colour + "'");
            rgba[c] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        if (rgba[3] == 0) throw MapError(path, number, "a colour with alpha 00 is an empty cell: use '.'");
        for (const auto& [other, value] : legend)
            if (value == rgba) throw MapError(path, number, "'" + symbol + "' has the colour of '" + other + "'");
        legend[symbol[0]] = rgba;
    }
    return legend;
}
