#pragma once
// Log lines in tests. Every test fails on an "error:" line it did not expect; a test that expects
// errors (or warnings) collects them with a LogCapture, which keeps them from that check.
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace vs::test {

// Collects the log lines written while it lives (and only those: they reach nothing else).
class LogCapture {
public:
    LogCapture() : previous_(log::setSink([this](const std::string& line) { lines.push_back(line); })) {}
    ~LogCapture() { log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int countStartingWith(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines) n += l.starts_with(text) ? 1 : 0;
        return n;
    }
    bool contains(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    log::Sink previous_;
};

}  // namespace vs::test
