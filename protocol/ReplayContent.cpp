/*
 * Walks a parsed replay member by member and answers with the reason for the first fault met, or
 * an empty string when there is none. `replayContentFault` takes the frame number off each event
 * and hands the rest to `actionFault`, which `playerActionFault` also calls for a single action.
 * An event of verb "input" goes one step further, to `inputLineFault`, which judges the line by
 * the verb `takeWord` cuts from it. Nothing is changed or kept between calls.
 */
#include "protocol/ReplayContent.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace vs::wire {

namespace {

using nlohmann::json;

// The array's length is deduced from the argument, so a name added to a list is checked without a
// count to update. Comparison is by text and case-sensitive: "left" matches, "Left" does not.
template <size_t N>
bool oneOf(const json& v, const char* const (&names)[N]) {
    if (!v.is_string()) return false;
    // `get_ref` borrows the string without a copy and throws on another type, so the type check
    // must come first.
    const std::string& s = v.get_ref<const std::string&>();
    return std::find(std::begin(names), std::end(names), s) != std::end(names);
}

// Both ends are allowed, and integers and fractions alike.
bool numberWithin(const json& v, double low, double high) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return d >= low && d <= high;  // NaN is neither
}

// Checks `count` elements starting at `from`. The caller must have checked the array's length
// first, since `e[i]` does not; the callers below do it with `n !=` at the front of each
// condition.
bool coordinates(const json& e, size_t from, size_t count, double low, double high) {
    for (size_t i = from; i < from + count; ++i)
        if (!numberWithin(e[i], low, high)) return false;
    return true;
}

// With only ASCII letters, digits, '_' and '-', the name can hold no dot, slash or space, and so
// can't spell a path.
bool plainName(std::string_view s, size_t maxLength) {
    if (s.empty() || s.size() > maxLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// A line of an input file, as a replay of `vaultspire run` keeps it: only what a player does.
std::string inputLineFault(const std::string& line) {
    if (line.size() > 512) return "an input line is too long";
    std::string_view rest = line;
    // An empty or blank line gives an empty verb, which matches nothing and ends at the last
    // return.
    std::string_view verb = takeWord(rest);
    for (const char* v : {"press", "release", "key", "click", "type", "window"})
        if (verb == v) return {};
    if (verb == "call" || verb == "set")
        return "an input line with '" + std::string(verb) + "' reaches into the game, which no player can";
    return "an input line has no verb a player uses";
}

// ["verb", arguments...] with the arguments the window records for that verb; `e[0]` is the verb.
std::string actionFault(const json& a) {
    if (!a.is_array() || a.empty() || !a[0].is_string()) return "an event is not [FRAME, \"verb\", ...]";
    const std::string& verb = a[0].get_ref<const std::string&>();
    // `n` counts the verb but not the frame, so it is one less than the elements the messages
    // list: a pointer event shows eight there and has `n` 7 here.
    const size_t n = a.size();
    if (verb == "key") {
        if (n != 3 || !oneOf(a[1], kReplayKeys) || !a[2].is_boolean()) return "a key event is not [FRAME, \"key\", KEY, DOWN]";
    } else if (verb == "uikey") {
        if (n != 2 || !oneOf(a[1], kReplayEditKeys)) return "an editing key is not backspace, return or escape";
    } else if (verb == "text") {
        if (n != 2 || !a[1].is_string() || a[1].get_ref<const std::string&>().size() > kMaxReplayTypedBytes)
            return "typed text is not a short text";
    } else if (verb == "pointer") {
        // Comparing a JSON value with a literal is simply false for a non-string, so `a[1]` needs
        // no type check. X and Y may be negative, but W and H start at 1, so no screen has a zero
        // side.
        if (n != 7 || !(a[1] == "down" || a[1] == "move" || a[1] == "up") || !a[2].is_number_integer() ||
            !numberWithin(a[2], INT32_MIN, INT32_MAX) || !coordinates(a, 3, 2, -kMaxReplayCoordinate, kMaxReplayCoordinate) ||
            !coordinates(a, 5, 2, 1, kMaxReplayScreen))
            return "a pointer event is not [FRAME, \"pointer\", down|move|up, ID, X, Y, W, H] within the screen's range";
    } else if (verb == "screen") {
        if (n != 3 || !coordinates(a, 1, 2, 1, kMaxReplayScreen)) return "a screen size is out of range";
    } else if (verb == "app") {
        if (n != 2 || !oneOf(a[1], kReplayAppEvents)) return "an app event is not one the window sends";
    } else if (verb == "focus") {
        if (n != 6 || !(a[1] == "move" || a[1] == "press") || !coordinates(a, 2, 2, -1, 1) ||
            !coordinates(a, 4, 2, 1, kMaxReplayScreen))
            return "a menu focus event is not [FRAME, \"focus\", move|press, DX, DY, W, H]";
    } else if (verb == "input") {
        if (n != 2 || !a[1].is_string()) return "an input event is not [FRAME, \"input\", LINE]";
        return inputLineFault(a[1].get_ref<const std::string&>());
    } else {
        // The verb is cut to 32 bytes so that a huge one can't swell the message.
        return "an event's verb '" + verb.substr(0, 32) + "' is not one a player makes";
    }
    return {};
}

}  // namespace

std::string replayContentFault(const json& replay) {
    if (!replay.is_object()) return "not a JSON object";
    if (auto scene = replay.find("scene"); scene != replay.end()) {
        if (!scene->is_string() || !plainName(scene->get_ref<const std::string&>(), 64))
            return "\"scene\" is not the name of one of the game's scenes";
    }
    // An absent "sets" or an empty array passes; any other value, null included, is refused.
    if (auto sets = replay.find("sets"); sets != replay.end() && !(sets->is_array() && sets->empty()))
        return "\"sets\" writes values of the game, which no player can";
    if (auto events = replay.find("events"); events != replay.end() && events->is_array())
        for (const json& e : *events) {
            // The parser stores whole numbers from 0 up as unsigned, so a frame of -1 or 1.0 is
            // refused here.
            if (!e.is_array() || e.size() < 2 || !e[0].is_number_unsigned()) return "an event is not [FRAME, \"verb\", ...]";
            // The copy without the frame puts the verb at index 0, where `actionFault` expects it:
            // [12, "key", "left", true] becomes ["key", "left", true].
            if (std::string fault = actionFault(json(e.begin() + 1, e.end())); !fault.empty()) return fault;
        }
    if (auto services = replay.find("services"); services != replay.end() && services->is_object())
        if (auto ads = services->find("ads"); ads != services->end() && ads->is_object())
            if (auto deaths = ads->find("DeathNumber"); deaths != ads->end())
                if (!deaths->is_number_integer() || !numberWithin(*deaths, 0, 3))
                    return "the advertising counter \"DeathNumber\" is not 0 to 3";
    return {};
}

std::string playerActionFault(const nlohmann::json& action) { return actionFault(action); }

// "click 10 20" gives "click" and leaves " 10 20"; the next call skips the space and gives "10".
// The word and the rest both point into the caller's text, which must outlive them.
std::string_view takeWord(std::string_view& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return line = {}, std::string_view{};
    line.remove_prefix(start);
    size_t end = line.find_first_of(" \t");
    std::string_view word = line.substr(0, end);
    // At the last word `end` is npos, and `substr(npos)` would throw, so the line is set empty
    // instead.
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    return word;
}

}  // namespace vs::wire
