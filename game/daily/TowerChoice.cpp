/*
 * Play methods only record a choice; sceneLoading turns it into a state of the engine's level
 * random source, so a choice made during a climb shows at the next load. The fresh mode leaves the
 * source as it stands.
 */
#include "game/daily/TowerChoice.h"

#include <chrono>

#include "engine/core/Engine.h"

namespace vs {

void TowerChoice::playDaily(std::optional<daily::Day> day) {
    mode_ = Mode::Daily;
    fixedDay_ = day;
}

void TowerChoice::playTower(Random::State tower) {
    mode_ = Mode::Tower;
    tower_ = tower;
}

void TowerChoice::playFresh() { mode_ = Mode::Fresh; }

void TowerChoice::sceneLoading(const std::string& /*path*/) {
    // Cleared before the early return, so when the level source is shared, day() is empty and
    // dayOver() false even in daily mode.
    day_.reset();
    if (!engine_ || engine_->levelRandomShared()) return;
    switch (mode_) {
        case Mode::Fresh: break;
        case Mode::Daily:
            day_ = fixedDay_ ? *fixedDay_ : today();
            engine_->levelRandom().setState(towerOf(*day_));
            break;
        case Mode::Tower: engine_->levelRandom().setState(tower_); break;
    }
}

Random::State TowerChoice::towerOf(daily::Day day) { return Random(Random::levelSeed(daily::seedOf(day))).state(); }

int64_t TowerChoice::systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<std::optional<daily::Day>> parseDailyArgument(const std::string& text) {
    if (text == "today") return std::optional<daily::Day>();
    if (std::optional<daily::Day> day = daily::parseDay(text)) return day;
    return std::nullopt;
}

}  // namespace vs
