#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "protocol/DailySeed.h"

namespace vs {

// The daily climb's bests on this install, kept apart from the modes' all-time bests: for each
// mode ("tower", "shaft", "jetpack") and day, the greatest height, in <data>/daily.json; and the
// best run of each of the last days (its replay and ghost track), in <data>/daily/. Without a
// data folder they live in memory. A damaged file is one warning, kept aside as
// daily.json.damaged, never a lost best of another day silently replaced.
class DailyBests {
public:
    static constexpr int kDaysKept = 400;   // enough for a year's streak
    static constexpr int kRunDaysKept = 7;  // best runs kept, for their ghosts

    explicit DailyBests(std::filesystem::path dataDir);

    int best(const std::string& mode, daily::Day day) const;
    // Raises the day's best (never lowers it), written at once.
    void raise(const std::string& mode, daily::Day day, int height);
    // Keeps this run's replay and track as the day's best run when it is at least as high as
    // the best run kept so far (the later of two equal runs wins: it is the fresher ghost).
    void keepRun(const std::string& mode, daily::Day day, int height, const std::filesystem::path& replay,
                 const std::filesystem::path& track);
    // The kept best run's ghost track file; nullopt when the day has none.
    std::optional<std::filesystem::path> bestTrack(const std::string& mode, daily::Day day) const;
    // Days in a row, up to today (or yesterday while today is not played), with a best here.
    int streak(const std::string& mode, daily::Day today) const;

private:
    void load();
    void save();
    void prune();
    nlohmann::json& dayEntry(const std::string& mode, daily::Day day);
    const nlohmann::json* findDay(const std::string& mode, daily::Day day) const;

    std::filesystem::path dir_;
    nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace vs
