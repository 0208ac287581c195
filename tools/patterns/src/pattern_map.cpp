/*
 * Turns a text map into one flat pixel list in a single pass: each kept row is looked up cell by
 * cell in the legend and appended, so a returned map holds width * height pixels.
 */
#include "pattern_map.h"

#include "map_error.h"

PatternMap loadPatternMap(const std::string& path, const std::string& name, const Legend& legend) {
    PatternMap map;
    map.name = name;
    std::vector<std::string> lines = readLines(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& row = lines[i];
        // Counts skipped lines too, so an error names the line as it stands in the file.
        int number = static_cast<int>(i) + 1;
        if (row.empty() || row[0] == '#') continue;
        // Height stays 0 until the first kept row is done, so that row alone sets the width.
        if (map.height == 0) map.width = static_cast<int>(row.size());
        if (static_cast<int>(row.size()) != map.width)
            throw MapError(path, number,
                           "row is " + std::to_string(row.size()) + " cells wide, the first row is " + std::to_string(map.width));
        for (size_t x = 0; x < row.size(); ++x) {
            auto found = legend.find(row[x]);
            if (found == legend.end())
                throw MapError(path, number,
                               "unknown map character '" + std::string(1, row[x]) + "' in column " + std::to_string(x + 1));
            map.pixels.push_back(found->second);
        }
        ++map.height;
    }
    if (map.height == 0) throw MapError(path, "holds no rows");
    return map;
}
