#pragma once
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

// The text formats of tools/sounds/: words split by spaces, a word starting with '#' begins a
// comment (so the sharp in "D#4" is not one), blank lines skipped.

// A fault in a text file, reported as FILE:LINE: message.
struct LineError : std::runtime_error {
    LineError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

struct TextLine {
    int number = 0;
    std::vector<std::string> words;
};

std::vector<TextLine> readTextLines(std::istream& in);

// "key=value" split in two; throws when the word has no '=' or an empty side.
void splitKeyValue(const std::string& word, int line, std::string& key, std::string& value);

// A number in [low, high]; throws naming `what` when it is not a number or out of range.
double readNumber(const std::string& text, double low, double high, const std::string& what, int line);
