#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Module.h"
#include "engine/core/Random.h"
#include "protocol/DailySeed.h"

namespace vs {

class Engine;

// Which tower each climb is built from, chosen again at every scene load: a fresh one (the level's
// random source goes on from the last climb), the day's (the same for everyone that day), or one
// given tower (a replay's, to race it). Lives as long as its engine, so a retry keeps the choice.
class TowerChoice final : public Module {
public:
    void start(Engine& engine) override { engine_ = &engine; }
    void sceneLoading(const std::string& path) override;

    // Every climb from now on is that day's; without a day, today's, read again at each load
    // (a climb counts for the day its scene loaded on, whenever it is lost).
    void playDaily(std::optional<daily::Day> day = std::nullopt);
    // Every climb from now on is built from this level source state.
    void playTower(Random::State tower);
    // Back to a fresh tower each climb.
    void playFresh();

    bool dailyChosen() const { return mode_ == Mode::Daily; }
    // The day of the climb loaded last; nullopt unless it is a daily climb.
    std::optional<daily::Day> day() const { return day_; }
    // That day is over: the climb is an old day's tower, which no board takes any more.
    bool dayOver() const { return day_ && *day_ < today(); }
    daily::Day today() const { return daily::dayOf(clock ? clock() : systemNow()); }

    // The level source state every climb of that day starts from.
    static Random::State towerOf(daily::Day day);
    static int64_t systemNow();

    // Seconds since 1970-01-01 UTC; the system clock unless a test sets another.
    std::function<int64_t()> clock;

private:
    enum class Mode { Fresh, Daily, Tower };
    Engine* engine_ = nullptr;
    Mode mode_ = Mode::Fresh;
    std::optional<daily::Day> fixedDay_;
    Random::State tower_;
    std::optional<daily::Day> day_;
};

// "today" or YYYY-MM-DD as a choice for playDaily (nullopt inside for today); nullopt for anything
// else.
std::optional<std::optional<daily::Day>> parseDailyArgument(const std::string& text);

}  // namespace vs
