#include "game/services/AnalyticsService.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/DurableFile.h"

namespace vs {

namespace fs = std::filesystem;

namespace {

std::string utcNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    // With a four-digit year the format gives 20 characters, 21 with the closing null, so 32 bytes
    // hold it.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// One object on one line, keys in the order given: {"event": "progression", "status": ...}.
std::string line(const nlohmann::ordered_json& object) {
    std::string out = "{";
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (out.size() > 1) out += ", ";
        // By default dump throws on text that is not valid UTF-8; the replace handler substitutes
        // the bad bytes, so an odd name still gives a line.
        out += nlohmann::json(it.key()).dump() + ": " + it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return out + "}\n";
}

}  // namespace

void AnalyticsService::initialise() {
#if VS_ADS
    if (!engine_) return;
    const fs::path& dir = engine_->config().dataDir;
    enabled_ = engine_->settings().getInt("analytics", 1) != 0;
    file_ = dir.empty() ? fs::path() : dir / "analytics.jsonl";
#else
    // A build for stores that take no advertising sends no analytics either.
    enabled_ = false;
    file_.clear();
#endif
}

void AnalyticsService::progression(const std::string& status, const std::string& name, int score) {
    if (!enabled_ || file_.empty()) return;
    nlohmann::ordered_json event;
    event["event"] = "progression";
    event["status"] = status;
    event["name"] = name;
    event["score"] = score;
    event["time"] = utcNow();
    event["game"] = VS_GAME_VERSION;
    append(line(event));
}

void AnalyticsService::append(const std::string& text) {
    std::error_code ec;
    uintmax_t size = fs::exists(file_, ec) ? fs::file_size(file_, ec) : 0;
    if (!ec && size > 0 && size + text.size() > maxBytes_) {
        fs::path older = file_.parent_path() / "analytics.1.jsonl";
        fs::rename(file_, older, ec);
        if (ec) log::warn("analytics: could not move the full " + file_.string() + " aside (" + ec.message() + ")");
        size = 0;
    }
    std::string bytes = text;
    if (size > 0) {
        // A line cut short by a crash is ended first, so that it stays a line of its own.
        char last = '\n';
        int rd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (rd >= 0) {
            if (::pread(rd, &last, 1, static_cast<off_t>(size - 1)) != 1) last = '\n';
            ::close(rd);
        }
        if (last != '\n') bytes.insert(bytes.begin(), '\n');
    }
    // One write of the whole line: what came before is never touched.
    if (std::string problem = durable::append(file_, bytes); !problem.empty())
        log::warn("analytics: writing " + file_.string() + " failed: " + problem);
}

}  // namespace vs
