/*
 * Splits text into words tagged with their line number, and turns single words into keys, values
 * and range-checked numbers. Faults in a word are thrown as LineError carrying the line the caller
 * passed in.
 */
#include "TextLines.h"

#include <cmath>
#include <sstream>

std::vector<TextLine> readTextLines(std::istream& in) {
    std::vector<TextLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counts blank and comment lines too, so a reported number matches the file.
        ++number;
        std::istringstream words(text);
        TextLine line{number, {}};
        std::string word;
        while (words >> word) {
            if (word[0] == '#') break;
            line.words.push_back(word);
        }
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

void splitKeyValue(const std::string& word, int line, std::string& key, std::string& value) {
    // Only the first '=' splits: a=b=c gives key a and value b=c.
    auto eq = word.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == word.size())
        throw LineError(line, "expected key=value, got '" + word + "'");
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
}

double readNumber(const std::string& text, double low, double high, const std::string& what, int line) {
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (...) {
        used = 0;
    }
    // stod stops at the first character it cannot use, so 12abc leaves used at 2 and is rejected;
    // isfinite turns away nan and inf, which stod accepts.
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw LineError(line, what + " must be a number, got '" + text + "'");
    if (v < low || v > high) {
        std::ostringstream range;
        range << what << " must be between " << low << " and " << high << ", got " << text;
        throw LineError(line, range.str());
    }
    return v;
}
