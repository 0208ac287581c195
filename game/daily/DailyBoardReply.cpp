/*
 * Turns the score server's JSON into a DailyBoardReply, or refuses it as a whole. The small
 * readers check type, length and range and throw Bad at the first wrong value; parse catches that,
 * and the JSON library's own errors, and hands back the message. A half-filled reply therefore
 * does not reach the caller. Fields that are absent or null mostly keep the struct's defaults, but
 * the day is required, and so is the rank within a place.
 */
#include "game/daily/DailyBoardReply.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "protocol/DailySeed.h"

namespace vs {

namespace {

using json = nlohmann::json;

constexpr int kMaxDepth = 6;  // the reply's deepest value: yesterday → top → entry → field
constexpr size_t kMaxRows = 100;
constexpr size_t kMaxText = 256;

// A type of its own, so that parse catches just these refusals and JSON errors; other exceptions,
// such as running out of memory, pass through.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Absent and null give the same null pointer, so callers treat both as not given. The pointer
// leads into the object and lives only as long as it does.
const json* field(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

int64_t whole(const json& v, const char* what, int64_t lo, int64_t hi) {
    if (!v.is_number_integer()) throw Bad(std::string("\"") + what + "\" is not a whole number");
    // Large unsigned values are tested before the signed read, which would wrap them:
    // 18446744073709551615 would turn into -1 and pass as a score. The cast of hi needs an upper
    // bound that is not negative.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi))
        throw Bad(std::string("\"") + what + "\" is out of range");
    int64_t n = v.get<int64_t>();
    if (n < lo || n > hi) throw Bad(std::string("\"") + what + "\" is out of range");
    return n;
}

std::string text(const json& v, const char* what) {
    // The length is counted in bytes, so a name in a script with multi-byte characters reaches the
    // limit with fewer than 256 characters.
    if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxText)
        throw Bad(std::string("\"") + what + "\" is not a short text");
    return v.get<std::string>();
}

std::string dayText(const json& v, const char* what) {
    std::string d = text(v, what);
    if (!daily::parseDay(d)) throw Bad(std::string("\"") + what + "\" is not a day");
    return d;
}

std::vector<Score> rows(const json* v, const char* what) {
    std::vector<Score> out;
    // A list not given is an empty list. One bad entry in a given list refuses the whole reply,
    // while an entry lacking a field keeps that field's default.
    if (!v) return out;
    if (!v->is_array() || v->size() > kMaxRows) throw Bad(std::string("\"") + what + "\" is not a short list");
    for (const json& e : *v) {
        if (!e.is_object()) throw Bad(std::string("an entry of \"") + what + "\" is not an object");
        Score s;
        if (const json* id = field(e, "id")) s.id = static_cast<int32_t>(whole(*id, "id", INT32_MIN, INT32_MAX));
        if (const json* n = field(e, "name")) s.name = text(*n, "name");
        if (const json* sc = field(e, "score")) s.score = static_cast<int32_t>(whole(*sc, "score", INT32_MIN, INT32_MAX));
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<DailyPlace> place(const json* v) {
    if (!v) return std::nullopt;
    if (!v->is_object()) throw Bad("a place is not an object");
    DailyPlace p;
    // A missing rank is read as 0, which lies below the lowest rank 1 and is refused; a missing
    // score is accepted as 0. An explicit null is refused for both, since value() falls back only
    // for absent keys.
    p.rank = whole(v->value("rank", json(0)), "rank", 1, INT64_MAX);
    p.score = static_cast<int32_t>(whole(v->value("score", json(0)), "score", INT32_MIN, INT32_MAX));
    return p;
}

// A run id the game puts into an address: letters and digits only.
std::string runId(const json& v) {
    // DailyLeader puts this id into the path of an address without escaping it, so loosening the
    // characters here would need escaping there.
    std::string id = text(v, "run");
    if (id.empty() || id.size() > 64) throw Bad("\"run\" is no run id");
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) throw Bad("\"run\" is no run id");
    return id;
}

}  // namespace

std::optional<DailyBoardReply> DailyBoardReply::parse(std::string_view body, std::string& error) {
    try {
        // The callback runs while the text is being read, so a body that nests too deep is dropped
        // before the whole tree is built. Returning true keeps the value.
        json root = json::parse(body, [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) throw Bad("the reply nests deeper than a day's board");
            return true;
        });
        if (!root.is_object()) throw Bad("the reply is not an object");
        DailyBoardReply r;
        const json* d = field(root, "day");
        if (!d) throw Bad("the reply names no day");
        r.day = dayText(*d, "day");
        if (const json* b = field(root, "board")) r.board = text(*b, "board");
        if (const json* o = field(root, "over")) {
            if (!o->is_boolean()) throw Bad("\"over\" is not true or false");
            r.over = o->get<bool>();
        }
        r.top = rows(field(root, "top"), "top");
        r.you = place(field(root, "you"));
        if (const json* s = field(root, "streak")) r.streak = static_cast<int>(whole(*s, "streak", 0, 100'000));
        // A leader without a run leaves leaderRun empty, which DailyLeader takes as no ghost to
        // fetch.
        if (const json* l = field(root, "leader")) {
            if (!l->is_object()) throw Bad("\"leader\" is not an object");
            if (const json* n = field(*l, "name")) r.leaderName = text(*n, "name");
            if (const json* s = field(*l, "score"))
                r.leaderScore = static_cast<int32_t>(whole(*s, "score", INT32_MIN, INT32_MAX));
            if (const json* run = field(*l, "run")) r.leaderRun = runId(*run);
        }
        if (const json* y = field(root, "yesterday")) {
            if (!y->is_object()) throw Bad("\"yesterday\" is not an object");
            // The lists below are read even without this day, but DailyBoard::show then leaves
            // yesterday's line blank.
            if (const json* yd = field(*y, "day")) r.yesterday = dayText(*yd, "day");
            r.yesterdayTop = rows(field(*y, "top"), "top");
            r.yesterdayYou = place(field(*y, "you"));
        }
        return r;
    } catch (const Bad& e) {
        // The error text is written only on failure; after a good parse the caller's string is as
        // it was.
        error = e.what();
    } catch (const json::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

}  // namespace vs
