#include "text_lines.h"

#include "art_error.h"

#include <fstream>
#include <sstream>

std::vector<std::string> readTextLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ArtError(path, "cannot open file");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        // Trailing spaces and CR are invisible in an editor, so they must not change a row's width.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}
