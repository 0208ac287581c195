#pragma once
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Startup.h"

namespace vs {

// `vaultspire run`: the game without a window or sound, at a fixed frame time, so that the same
// seed, scene and input give the same frames.
struct RunOptions {
    StartOptions start;
    int frames = 600;
    double fps = 60;
    std::string inputFile;
    std::vector<std::string> sets;     // PATH=VALUE, applied after the scene loads
    std::vector<std::string> watches;  // PATHs for the trace and the summary
    std::string traceFile;
    std::string size = "1080x1920";
    std::string screenshotFile;
    std::optional<int> screenshotFrame;  // default: the last frame
};

// Runs it, printing the summary on standard output. Returns the exit code; throws AppError
// (or LoadError, exit 2) for a bad argument, file, line or PATH.
int runHeadless(const RunOptions& options);

// Every watched PATH must name something when the run begins: AppError(2) naming the first that does not.
void checkWatches(Engine& engine, const std::vector<std::string>& watches);
// Adds each watched PATH's value to a trace line or the summary (null while its object is gone).
void addWatches(nlohmann::ordered_json& line, Engine& engine, const std::vector<std::string>& watches);

// `--trace FILE`, opened for writing (nullptr without one); AppError(2) when it cannot be.
std::unique_ptr<std::ofstream> openTrace(const std::string& file);
// Flushes it; AppError(1) when the writes failed.
void closeTrace(std::ofstream* trace, const std::string& file);
// The one JSON line a headless run ends with: frames, time, objects, wall_seconds, each watch.
void printSummary(Engine& engine, uint64_t frames, std::chrono::steady_clock::time_point wallStart,
                  const std::vector<std::string>& watches);

// "1080x1920" as a size in pixels; AppError(2) naming the argument otherwise.
Vec2 parseSize(const std::string& text);

}  // namespace vs
