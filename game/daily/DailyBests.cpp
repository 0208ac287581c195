/*
 * Keeps the daily bests as one JSON tree, mode to day text to an entry with "best" and, for a kept
 * run, "run" and "runHeight". The constructor reads the whole file into data_, and reads are then
 * answered from that copy, so an object does not see what another one saves later. Changes go
 * through dayEntry, then prune, then save, which writes the whole tree again. Lookups go through
 * findDay or find, which add no entries. The kept runs' own files lie in a folder beside the JSON
 * and are tied to their entry by mode and day alone.
 */
#include "game/daily/DailyBests.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DurableFile.h"

namespace vs {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kFile = "daily.json";
constexpr const char* kRunsDir = "daily";

// The kept run's file name, made from the mode and the day alone (never read from the file, so a
// doctored daily.json cannot point outside the folder).
std::optional<std::string> runStem(const std::string& mode, daily::Day day) {
    // Both limits hold for the file name, not for the best itself: a mode that fails them can
    // still have a best in the tree, but no kept run and no ghost. Mode "tower" gives the stem
    // "tower-YYYY-MM-DD".
    if (mode.empty() || mode.size() > 32) return std::nullopt;
    for (char c : mode)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return std::nullopt;
    return mode + "-" + daily::toText(day);
}

}  // namespace

DailyBests::DailyBests(fs::path dataDir) : dir_(std::move(dataDir)) { load(); }

void DailyBests::load() {
    if (dir_.empty()) return;
    fs::path file = dir_ / kFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // With exceptions turned off, broken or empty text parses to a discarded value, which is no
    // object, so it takes the same way as JSON of the wrong shape: the file is moved aside and
    // data_ stays empty.
    json root = json::parse(text, nullptr, false);
    if (root.is_object() && root.contains("days") && root["days"].is_object()) {
        data_ = root["days"];
        return;
    }
    fs::path aside = dir_ / (std::string(kFile) + ".damaged");
    fs::rename(file, aside, ec);
    log::warn(std::string("daily bests: ") + file.string() + " is damaged; kept aside as " + aside.filename().string() +
              ", counting the days' bests from here");
}

void DailyBests::save() {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    // The result is a problem text, empty on success. A failed write is only logged; data_ keeps
    // the change, and the next save writes it again with the rest.
    if (std::string problem = durable::replace(dir_ / kFile, json{{"version", 1}, {"days", data_}}.dump()); !problem.empty())
        log::warn("daily bests: not saved: " + problem);
}

const json* DailyBests::findDay(const std::string& mode, daily::Day day) const {
    auto m = data_.find(mode);
    if (m == data_.end() || !m->is_object()) return nullptr;
    auto d = m->find(daily::toText(day));
    // The pointer leads into data_, so use it before anything changes the tree.
    return d != m->end() && d->is_object() ? &*d : nullptr;
}

// Makes the levels that are missing. A value of another type is replaced by an empty object,
// because indexing it by key would throw.
json& DailyBests::dayEntry(const std::string& mode, daily::Day day) {
    json& m = data_[mode];
    if (!m.is_object()) m = json::object();
    json& d = m[daily::toText(day)];
    if (!d.is_object()) d = json::object();
    return d;
}

int DailyBests::best(const std::string& mode, daily::Day day) const {
    const json* d = findDay(mode, day);
    if (!d) return 0;
    auto b = d->find("best");
    // A missing best and one that is not a whole number both read as 0, the same as a day not
    // played.
    return b != d->end() && b->is_number_integer() ? b->get<int>() : 0;
}

void DailyBests::raise(const std::string& mode, daily::Day day, int height) {
    if (height <= best(mode, day)) return;
    dayEntry(mode, day)["best"] = height;
    prune();
    save();
}

void DailyBests::keepRun(const std::string& mode, daily::Day day, int height, const fs::path& replay, const fs::path& track) {
    std::optional<std::string> name = runStem(mode, day);
    if (dir_.empty() || !name) return;
    // This reference points into data_ and must not be used after prune below, which may erase
    // this very day when it is too old.
    json& d = dayEntry(mode, day);
    if (d.contains("run") && d.value("runHeight", 0) > height) return;
    std::error_code ec;
    fs::path runs = dir_ / kRunsDir;
    fs::create_directories(runs, ec);
    const std::string& stem = *name;
    fs::copy_file(replay, runs / (stem + ".json"), fs::copy_options::overwrite_existing, ec);
    if (!ec && fs::exists(track)) fs::copy_file(track, runs / (stem + ".ghost"), fs::copy_options::overwrite_existing, ec);
    // The marks in the entry are set only after the copies succeeded, so a first run that could
    // not be copied is not recorded as kept.
    if (ec) {
        log::warn("daily bests: the day's best run could not be kept (" + ec.message() + ")");
        return;
    }
    d["run"] = true;
    d["runHeight"] = height;
    // A kept run counts as a best too, so the day's best does not stay below the height of its
    // ghost.
    if (height > d.value("best", 0)) d["best"] = height;
    prune();
    save();
}

std::optional<fs::path> DailyBests::bestTrack(const std::string& mode, daily::Day day) const {
    const json* d = findDay(mode, day);
    std::optional<std::string> stem = runStem(mode, day);
    if (!d || !d->contains("run") || dir_.empty() || !stem) return std::nullopt;
    fs::path track = dir_ / kRunsDir / (*stem + ".ghost");
    std::error_code ec;
    // The mark in the entry is not enough: a run may have been kept without a track, or its file
    // removed since.
    if (!fs::is_regular_file(track, ec)) return std::nullopt;
    return track;
}

int DailyBests::streak(const std::string& mode, daily::Day today) const {
    std::set<int32_t> played;
    auto m = data_.find(mode);
    if (m != data_.end() && m->is_object())
        for (auto it = m->begin(); it != m->end(); ++it)
            if (std::optional<daily::Day> d = daily::parseDay(it.key()); d && *d <= today && best(mode, *d) > 0)
                played.insert(d->number);
    // A day not yet played does not break the streak. With days 97, 98 and 99 played and today
    // 100, counting starts at 99 and gives 3; once 100 is played it starts there and gives 4. If
    // 99 is missing as well, the result is 0.
    int32_t from = played.count(today.number) ? today.number : today.number - 1;
    int n = 0;
    while (played.count(from - n)) ++n;
    return n;
}

// Days older than the ones kept go, and with them best runs older than a week.
void DailyBests::prune() {
    // Age is measured from the newest day stored in any mode, not from the clock, so a mode left
    // alone ages along with the ones still played.
    int32_t newest = 0;
    for (auto& [mode, days] : data_.items())
        if (days.is_object())
            for (auto it = days.begin(); it != days.end(); ++it)
                if (std::optional<daily::Day> d = daily::parseDay(it.key())) newest = std::max(newest, d->number);
    for (auto& [mode, days] : data_.items()) {
        if (!days.is_object()) continue;
        // Keys are gathered first and erased after the loop, since erasing the current entry would
        // invalidate the iterator.
        std::vector<std::string> gone;
        for (auto it = days.begin(); it != days.end(); ++it) {
            std::optional<daily::Day> d = daily::parseDay(it.key());
            // With newest at 1000 and 400 days kept, day 600 goes and 601 stays. Keys that are not
            // days go too.
            if (!d || d->number <= newest - kDaysKept) {
                gone.push_back(it.key());
                continue;
            }
            // With 7 run days and newest at 1000, runs from day 994 on stay. Older entries lose
            // only their files and marks; the best remains and still counts for a streak.
            if (d->number <= newest - kRunDaysKept && it->is_object() && it->contains("run")) {
                std::error_code ec;
                if (std::optional<std::string> stem = runStem(mode, *d); stem && !dir_.empty()) {
                    fs::remove(dir_ / kRunsDir / (*stem + ".json"), ec);
                    fs::remove(dir_ / kRunsDir / (*stem + ".ghost"), ec);
                }
                it->erase("run");
                it->erase("runHeight");
            }
        }
        for (const std::string& key : gone) days.erase(key);
    }
}

}  // namespace vs
