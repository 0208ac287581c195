/*
 * Judges a recorded run by its frame lengths and presses alone, without playing it. implausibility
 * goes through the frames once and returns at the first rule broken; pressOf gives each press a
 * name to count by. The events must be in frame order, since one index walks through them
 * alongside the frames.
 */
#include "verify/Plausibility.h"

#include <deque>
#include <map>
#include <string_view>

#include "game/services/Replay.h"
#include "protocol/ReplayContent.h"

namespace vs {

namespace {

using nlohmann::json;

// What an action presses, by what it presses ("key:left", "finger:3"); empty for no press.
std::string pressOf(const json& action) {
    const std::string& verb = action[0].get_ref<const std::string&>();
    // A key pressed here gets the same name as one from an input line, so the two count together.
    if (verb == "key" && action[2] == true) return "key:" + action[1].get<std::string>();
    if (verb == "pointer" && action[1] == "down") return "finger:" + std::to_string(action[2].get<int64_t>());
    if (verb == "focus" && action[1] == "press") return "focus";
    if (verb != "input") return {};
    // A line of an input file: press CONTROL, key NAME down, click BUTTON.
    std::string_view line = action[1].get_ref<const std::string&>();
    // Each call takes the next word off the line, so the order of the calls below matters.
    auto word = [&line] { return wire::takeWord(line); };
    std::string_view v = word();
    if (v == "press") return "control:" + std::string(word());
    if (v == "click") return "click:" + std::string(word());
    if (v == "key") {
        std::string name(word());
        return word() == "down" ? "key:" + name : "";
    }
    return {};
}

}  // namespace

std::string implausibility(const Replay& replay) {
    const uint32_t shortest = Replay::toUnits(Replay::kShortestFrame);
    const uint32_t longest = Replay::toUnits(Replay::kLongestFrame);
    // At a fixed rate all frames are equally long, so one test covers them; the 1e-9 allows for
    // rounding in the division.
    if (replay.fps > 0 &&
        !(1.0 / replay.fps >= Replay::kShortestFrame - 1e-9 && 1.0 / replay.fps <= Replay::kLongestFrame + 1e-9))
        return "its frames of 1/" + std::to_string(static_cast<int>(replay.fps)) + " s are not frames a screen shows";
    std::map<std::string, std::deque<double>> recent;  // each press's times in the last second
    double now = 0;
    size_t next = 0;
    for (uint32_t f = 0; f < replay.frames; ++f) {
        if (replay.fps <= 0) {
            const uint16_t units = replay.dt[f];
            if (units < shortest) return "frame " + std::to_string(f) + " is shorter than any screen shows (slowed time)";
            if (units > longest) return "frame " + std::to_string(f) + " is longer than the game ever makes one";
        }
        std::map<std::string, int> pressed;
        int presses = 0;
        for (; next < replay.events.size() && replay.events[next].frame == f; ++next) {
            std::string press = pressOf(replay.events[next].action);
            if (press.empty()) continue;
            if (++pressed[press] > 1) return "frame " + std::to_string(f) + " presses " + press + " twice";
            if (++presses > kMaxPressesAFrame) return "frame " + std::to_string(f) + " holds more presses than two hands make";
            // Times a full second old or older drop out, so what stays is the count within the
            // last second. With a limit of 20, the 21st press is refused.
            std::deque<double>& times = recent[press];
            while (!times.empty() && times.front() <= now - 1.0) times.pop_front();
            times.push_back(now);
            if (static_cast<int>(times.size()) > kMaxPressesASecond)
                return press + " is pressed faster than a person can, " + std::to_string(times.size()) +
                       " times in a second by frame " + std::to_string(f);
        }
        // Time moves on after the presses are counted, so presses of one frame share its starting
        // time.
        now += replay.frameTime(f);
    }
    return {};
}

}  // namespace vs
