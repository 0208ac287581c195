#include "game/scores/Backend.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/scores/ScoreServerSettings.h"
#include "protocol/Wire.h"

namespace vs {

namespace {

using nlohmann::json;

// A missing key keeps the field's default; a key of another type makes the entry unreadable.
bool readInt(const json& entry, const char* key, int32_t& out, std::string& error) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;
    // The range is tested in 64 bits before narrowing. Unsigned numbers need their own test,
    // because one above the int64_t range would wrap: 18446744073709551615 would read as -1 and
    // pass. A number written as 1.0 is a float to the parser and is refused.
    if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX ||
        (it->is_number_unsigned() && it->get<uint64_t>() > INT32_MAX)) {
        error = std::string("\"") + key + "\" is a JSON " + it->type_name() + ", not a 32-bit whole number";
        return false;
    }
    out = static_cast<int32_t>(it->get<int64_t>());
    return true;
}

bool readText(const json& entry, const char* key, std::string& out, std::string& error) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" is a JSON " + it->type_name() + ", not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Whether the text opens more than `limit` lists or objects inside one another (strings skipped);
// it stops at the first bracket past the limit.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

void Backend::describe(Schema<Backend>&) {}

Completion<Nothing> Backend::SaveScore(const std::string& name, int32_t score) { return SaveScore(engine(), name, score); }

Completion<ScoreList> Backend::Get(const std::string& uri) { return Get(engine(), uri); }

std::string Backend::saveAddress(const std::string& base, const std::string& name, int32_t score, const std::string& board) {
    return base + wire::kScoresPath + "/" + HttpClient::escapeSegment(name) + "/" + std::to_string(score) +
           ScoreServerSettings::boardQuery(board, '?');
}

Completion<Nothing> Backend::SaveScore(Engine& engine, const std::string& name, int32_t score, const std::string& board) {
    Completion<Nothing> done;
    ScoreServerSettings settings = ScoreServerSettings::load(engine);
    if (name.empty() || score == 0 || settings.offline()) {
        done.complete({});
        return done;
    }
    engine.module<HttpClient>().start(saveAddress(settings.base, name, score, board), settings.limits, [done](HttpReply reply) {
        // The local best is kept either way and sent again after the next run: say why this one did not arrive.
        if (!reply.completed)
            log::warn("score server: the score was not delivered (" + reply.error + ")");
        else if (reply.status < 200 || reply.status > 299)
            log::warn("score server: the score was refused (HTTP " + std::to_string(reply.status) + ")");
        done.complete({});
    });
    return done;
}

Completion<ScoreList> Backend::Get(Engine& engine, const std::string& uri) {
    Completion<ScoreList> done;
    ScoreServerSettings settings = ScoreServerSettings::load(engine);
    engine.module<HttpClient>().start(uri, settings.limits, [done](HttpReply reply) {
        std::string error;
        // Starts with no list, so the two failure branches only need to set the error.
        ScoreList list;
        if (!reply.completed)
            error = reply.error;
        else if (reply.status < 200 || reply.status > 299)
            error = "HTTP " + std::to_string(reply.status);  // an error page is not a board
        else
            list = parseScores(reply.body, error);
        // An empty board is not a failure: "[]" parses to a list of no entries and gives no
        // warning.
        if (!list) log::warn("score server: no board (" + error + ")");
        done.complete(std::move(list));
    });
    return done;
}

ScoreList Backend::parseScores(std::string_view body, std::string& error) {
    // A board is a list of flat objects. A reply of nested brackets is refused from its first
    // bytes, before the parser builds anything from it.
    if (nestsDeeperThan(body, wire::kMaxJsonDepth)) {
        error = "the reply nests lists or objects deeper than " + std::to_string(wire::kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    json root;
    try {
        root = json::parse(body);
    } catch (const json::exception& e) {  // a number past double range too, not only bad syntax
        error = e.what();
        return std::nullopt;
    }
    if (!root.is_array()) {
        error = std::string("the reply is a JSON ") + root.type_name() + ", not an array";
        return std::nullopt;
    }
    std::vector<Score> list;
    list.reserve(root.size());
    for (const json& entry : root) {
        if (!entry.is_object()) {
            error = std::string("an entry is a JSON ") + entry.type_name() + ", not an object";
            return std::nullopt;
        }
        Score s;
        if (!readInt(entry, "id", s.id, error) || !readText(entry, "name", s.name, error) ||
            !readInt(entry, "score", s.score, error))
            return std::nullopt;
        list.push_back(std::move(s));
    }
    return list;
}

}  // namespace vs
