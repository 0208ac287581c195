#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Module.h"

namespace vs {

class Engine;

// The analytics service on this machine: one JSON object a line in the data folder's
// analytics.jsonl. Lines are only ever appended whole, so a crash can cut the last line at worst
// and never an earlier one; past a size limit the file moves to analytics.1.jsonl (the one
// before is dropped). The setting "analytics" = 0 turns it off entirely. A module of the game's
// engine.
class AnalyticsService : public Module {
public:
    static constexpr uintmax_t kDefaultMaxBytes = 256 * 1024;

    void start(Engine& engine) override { engine_ = &engine; }
    // Reads where to write and whether to; without a data folder nothing is written.
    void initialise();
    bool enabled() const { return enabled_; }
    const std::filesystem::path& file() const { return file_; }
    void setMaxBytes(uintmax_t bytes) { maxBytes_ = bytes; }

    // {"event": "progression", "status": STATUS, "name": NAME, "score": N, "time": ..., "game": ...}
    void progression(const std::string& status, const std::string& name, int score);

private:
    void append(const std::string& line);

    Engine* engine_ = nullptr;
    std::filesystem::path file_;
    bool enabled_ = false;
    uintmax_t maxBytes_ = kDefaultMaxBytes;
};

}  // namespace vs
