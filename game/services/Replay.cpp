/*
 * Turns a recorded run into JSON text and back, refusing input that breaks a bound with a
 * ReplayError. Reading goes from load() through parse() to fromJson(), and each stage limits what
 * the next one meets: first the file's size, then the nesting, then the fields' types and ranges.
 * Writing goes through toJson(), which toText() dumps. Frame times travel as packed 16-bit units
 * in base64 unless a fixed fps replaces them. The checks throw at the first fault, so a Replay is
 * returned only after they have all passed.
 */
#include "game/services/Replay.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "protocol/DailySeed.h"
#include "protocol/ReplayContent.h"
#include "protocol/Wire.h"

namespace vs {

namespace {

using json = nlohmann::json;

// A character's position is its six-bit value; b64Value() is the inverse and must change together
// with it.
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Frame times as little-endian 16-bit numbers in base64: two bytes a frame keep a long run small.
std::string encodeUnits(const std::vector<uint16_t>& units) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    // Splitting by shifts fixes the order as low byte first whatever the machine. For example 1667
    // (0x0683) becomes the bytes 83 06, and these two bytes encode as "gwY=".
    for (uint16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte such as 0x83 would otherwise
        // widen to a negative number and set the high bits of n.
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        // A last group of one or two bytes is still written as four characters, since
        // decodeUnits() refuses a length that is not a multiple of 4.
        out += i + 1 < bytes.size() ? kB64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kB64[n & 63] : '=';
    }
    return out;
}

int b64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::vector<uint16_t> decodeUnits(const std::string& text) {
    if (text.size() % 4 != 0) throw ReplayError("\"dt\" is not base64 (truncated?)");
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int pad = 0;
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int v = 0;
            // Padding counts only in the last two places of the last group; anywhere else '='
            // falls through to b64Value(), which returns -1 for it.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
            } else {
                v = b64Value(c);
                // A normal character after a '=' is refused too, so "gw=Y" fails although each of
                // its characters is known.
                if (v < 0 || pad) throw ReplayError("\"dt\" is not base64");
            }
            n = (n << 6) | static_cast<uint32_t>(v);
        }
        bytes += static_cast<char>((n >> 16) & 0xFF);
        // Each '=' stands for one byte that was not there: "gwY=" yields two bytes, and a group
        // ending in "==" yields one.
        if (pad < 2) bytes += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) bytes += static_cast<char>(n & 0xFF);
    }
    if (bytes.size() % 2 != 0) throw ReplayError("\"dt\" holds half a frame");
    std::vector<uint16_t> units(bytes.size() / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return units;
}

// Returns a reference into root, so the result is valid only as long as root is.
const json& need(const json& root, const char* key) {
    auto it = root.find(key);
    if (it == root.end()) throw ReplayError(std::string("\"") + key + "\" is missing");
    return *it;
}

std::string text(const json& root, const char* key, size_t maxLength) {
    const json& v = need(root, key);
    if (!v.is_string()) throw ReplayError(std::string("\"") + key + "\" is not text");
    std::string s = v.get<std::string>();
    if (s.size() > maxLength) throw ReplayError(std::string("\"") + key + "\" is too long");
    return s;
}

// Integers are accepted as well as fractions. Refusing NaN here matters because the clock's range
// check compares with < and >, which are both false for NaN.
double number(const json& root, const char* key) {
    const json& v = need(root, key);
    if (!v.is_number()) throw ReplayError(std::string("\"") + key + "\" is not a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) throw ReplayError(std::string("\"") + key + "\" is not a finite number");
    return d;
}

// Takes unsigned values and signed ones that are not negative, as a json value built from an int
// is stored signed. Fractions are refused even when whole, such as 3.0. The bound is inclusive.
uint64_t whole(const json& root, const char* key, uint64_t max) {
    const json& v = need(root, key);
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
        throw ReplayError(std::string("\"") + key + "\" is not a whole number");
    uint64_t n = v.get<uint64_t>();
    if (n > max) throw ReplayError(std::string("\"") + key + "\" is out of range");
    return n;
}

// How far a value from the file may go, and what each fault is called.
struct Bounds {
    // The limits on parts and text hold for each list, object or text by itself, not for the value
    // as a whole.
    size_t maxText;
    size_t maxParts;
    const char* nests;
    const char* longText;
    const char* badNumber;
    const char* tooBig;
};
// An event: short texts and numbers in small lists.
const Bounds kEventBounds{Replay::kMaxTextLength,        16,
                          "an event nests too deeply",   "an event's text is too long",
                          "an event holds a bad number", "an event has too many parts"};
// The services' state: small objects of numbers, flags and short texts.
const Bounds kStateBounds{Replay::kMaxNameLength,
                          32,
                          "\"services\" nests too deeply",
                          "\"services\" holds too long a text",
                          "\"services\" holds a bad number",
                          "\"services\" is too large"};

// Bounded walk over a value from the file: no deep nesting, no long texts.
void checkBounded(const json& v, const Bounds& bounds, int depth = 0) {
    // The value passed in is depth 0, so its contents may go down to depth 4. The test comes
    // before any descent, which bounds the recursion whatever the input.
    if (depth > 4) throw ReplayError(bounds.nests);
    if (v.is_string() && v.get_ref<const std::string&>().size() > bounds.maxText) throw ReplayError(bounds.longText);
    if (v.is_number_float() && !std::isfinite(v.get<double>())) throw ReplayError(bounds.badNumber);
    if (v.is_structured()) {
        if (v.size() > bounds.maxParts) throw ReplayError(bounds.tooBig);
        for (const json& e : v) checkBounded(e, bounds, depth + 1);
    }
}

}  // namespace

// Compares with ASCII ranges rather than the locale's idea of a letter. Dots, slashes and spaces
// all fail, so a name that passes cannot hold a path such as "../x".
bool Replay::plainName(const std::string& s) {
    if (s.empty() || s.size() > kMaxNameLength) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

uint16_t Replay::toUnits(double seconds) {
    double units = std::round(seconds / kDtUnit);
    // Written as a negation so that NaN gives 0 as well as negative times do. The cap below keeps
    // the cast in range; it is reached at 0.65535 s.
    if (!(units >= 0)) return 0;
    return units > 65535 ? 65535 : static_cast<uint16_t>(units);
}

// A fixed fps wins over dt and answers for any frame number. With dt, a frame past the end lasts 0
// instead of reading outside the list.
float Replay::frameTime(uint32_t frame) const {
    if (fps > 0) return static_cast<float>(1.0 / fps);
    return frame < dt.size() ? fromUnits(dt[frame]) : 0.0f;
}

json Replay::toJson() const {
    json root = json::object();
    root["format"] = wire::kReplayFormat;
    root["version"] = kVersion;
    root["game"] = gameVersion;
    // Optional keys are left out when unset rather than written empty: fromJson() goes by their
    // presence, and an empty "daily" would fail its date check.
    if (!assets.empty()) root["assets"] = assets;
    root["scene"] = scene;
    root["seed"] = seed;
    root["player"] = {{"name", playerName}, {"id", playerId}};
    root["random"] = {random.a, random.b};
    if (tower) root["tower"] = {tower->a, tower->b};
    if (!daily.empty()) root["daily"] = daily;
    root["clock"] = {{"scale", clock.scale},
                     {"now", clock.now},
                     {"unscaledNow", clock.unscaledNow},
                     {"accumulator", clock.accumulator},
                     {"frame", clock.frame}};
    root["settings"] = settings;
    root["screen"] = {screenWidth, screenHeight};
    // Exactly one of the two keys is written; fromJson() looks for "fps" first and needs "dt" only
    // without it.
    if (fps > 0)
        root["fps"] = fps;
    else
        root["dt"] = encodeUnits(dt);
    root["frames"] = frames;
    root["start"] = startFrame;
    root["sets"] = json::array();  // older games read it: a replay never writes values of the game
    json list = json::array();
    for (const Event& e : events) {
        // The frame number and the action are flattened into one list: frame 42 with ["verb", 3]
        // becomes [42, "verb", 3], which fromJson() splits again.
        json item = json::array({e.frame});
        for (const json& part : e.action) item.push_back(part);
        list.push_back(std::move(item));
    }
    root["events"] = std::move(list);
    root["result"] = {{"maxHeight", maxHeight}};
    root["services"] = services;
    return root;
}

std::string Replay::toText() const { return toJson().dump(); }

// The format and version are settled before the other fields are read, so a file from a newer game
// is reported as such and not as one with some missing or odd field.
Replay Replay::fromJson(const json& root) {
    if (!root.is_object()) throw ReplayError("not a JSON object");
    auto format = root.find("format");
    if (format == root.end() || *format != wire::kReplayFormat) throw ReplayError("not a Vaultspire replay");
    uint64_t version = whole(root, "version", 1u << 30);
    if (version > static_cast<uint64_t>(kVersion))
        throw ReplayError("made by a newer game (replay version " + std::to_string(version) + ", this game reads " +
                          std::to_string(kVersion) + ")");
    if (version < 1) throw ReplayError("replay version 0 is not one this game made");

    // Runs on the raw JSON, before anything is copied into the Replay; an empty text means no
    // fault was found.
    if (std::string fault = wire::replayContentFault(root); !fault.empty()) throw ReplayError(fault);

    Replay r;
    r.gameVersion = text(root, "game", kMaxNameLength);
    if (root.contains("assets")) {
        r.assets = text(root, "assets", kMaxNameLength);
        if (!plainName(r.assets)) throw ReplayError("\"assets\" is not a hash");
    }
    r.scene = text(root, "scene", kMaxNameLength);
    r.seed = whole(root, "seed", UINT64_MAX);
    const json& player = need(root, "player");
    if (!player.is_object()) throw ReplayError("\"player\" is not an object");
    r.playerName = text(player, "name", kMaxNameLength);
    r.playerId = text(player, "id", kMaxNameLength);

    const json& random = need(root, "random");
    if (!random.is_array() || random.size() != 2 || !random[0].is_number_unsigned() || !random[1].is_number_unsigned())
        throw ReplayError("\"random\" is not two whole numbers");
    r.random = {random[0].get<uint64_t>(), random[1].get<uint64_t>()};
    // Without the key, tower stays unset, which is different from a state of two zeros.
    if (auto tower = root.find("tower"); tower != root.end()) {
        if (!tower->is_array() || tower->size() != 2 || !(*tower)[0].is_number_unsigned() || !(*tower)[1].is_number_unsigned())
            throw ReplayError("\"tower\" is not two whole numbers");
        r.tower = Random::State{(*tower)[0].get<uint64_t>(), (*tower)[1].get<uint64_t>()};
    }
    if (root.contains("daily")) {
        // Ten characters is the exact length of YYYY-MM-DD; parseDay() then decides whether the
        // text is a day.
        r.daily = text(root, "daily", 10);
        if (!daily::parseDay(r.daily)) throw ReplayError("\"daily\" is not a day (YYYY-MM-DD)");
    }
    const json& clock = need(root, "clock");
    if (!clock.is_object()) throw ReplayError("\"clock\" is not an object");
    r.clock.scale = static_cast<float>(number(clock, "scale"));
    r.clock.now = number(clock, "now");
    r.clock.unscaledNow = number(clock, "unscaledNow");
    r.clock.accumulator = number(clock, "accumulator");
    r.clock.frame = whole(clock, "frame", UINT64_MAX);
    // The game runs at a time scale of 1, or 0 while paused: nothing in between, nothing faster.
    if (r.clock.scale < 0 || r.clock.scale > 1 || r.clock.accumulator < 0 || r.clock.accumulator > 1)
        throw ReplayError("\"clock\" is out of range");

    const json& settings = need(root, "settings");
    if (!settings.is_object() || settings.size() > kMaxSettings) throw ReplayError("\"settings\" is not a small object");
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (it.key().size() > kMaxNameLength) throw ReplayError("a setting's name is too long");
        // Whole settings must fit in 32 signed bits. Unsigned values are tested as unsigned first,
        // because a huge one such as 2^64-1 would read as -1 through int64_t and pass the signed
        // range.
        const bool whole = it->is_number_unsigned()
                               ? it->get<uint64_t>() <= INT32_MAX
                               : it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX;
        if (!(whole || (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxTextLength)))
            throw ReplayError("setting \"" + it.key() + "\" is neither a whole number nor a short text");
    }
    r.settings = settings;

    const json& screen = need(root, "screen");
    if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number() || !screen[1].is_number())
        throw ReplayError("\"screen\" is not a width and a height");
    r.screenWidth = screen[0].get<float>();
    r.screenHeight = screen[1].get<float>();
    // The negated form also refuses NaN, for which every comparison is false.
    if (!(r.screenWidth >= 1 && r.screenWidth <= 16384 && r.screenHeight >= 1 && r.screenHeight <= 16384))
        throw ReplayError("\"screen\" is out of range");

    // Read before "start", "dt" and the events, which are all checked against it. The bound keeps
    // the cast to 32 bits from losing anything. A start equal to the frame count is accepted.
    r.frames = static_cast<uint32_t>(whole(root, "frames", kMaxFrames));
    r.startFrame = static_cast<uint32_t>(whole(root, "start", r.frames));
    if (root.contains("fps")) {
        r.fps = number(root, "fps");
        if (!(r.fps > 0 && r.fps <= 10000)) throw ReplayError("\"fps\" is out of range");
    } else {
        const json& dt = need(root, "dt");
        if (!dt.is_string()) throw ReplayError("\"dt\" is not text");
        // Checked before decoding, so that an oversized text is never copied or unpacked. Two
        // bytes a frame and four characters for three bytes give the limit, with one group to
        // spare.
        if (dt.get_ref<const std::string&>().size() > (static_cast<size_t>(kMaxFrames) * 2 + 2) / 3 * 4 + 4)
            throw ReplayError("\"dt\" is too long");
        r.dt = decodeUnits(dt.get<std::string>());
        // An exact match gives frameTime() a stored time for each frame of the run.
        if (r.dt.size() != r.frames)
            throw ReplayError("\"dt\" has " + std::to_string(r.dt.size()) + " frames, \"frames\" says " +
                              std::to_string(r.frames));
    }

    const json& events = need(root, "events");
    if (!events.is_array()) throw ReplayError("\"events\" is not a list");
    if (events.size() > kMaxEvents) throw ReplayError("\"events\" has too many events");
    uint32_t last = 0;
    for (const json& e : events) {
        if (!e.is_array() || e.size() < 2 || !e[0].is_number_unsigned() || !e[1].is_string())
            throw ReplayError("an event is not [FRAME, \"verb\", ...]");
        uint64_t frame = e[0].get<uint64_t>();
        // Frames count from 0, so the last one is frames - 1, and a replay of no frames can hold
        // no events.
        if (frame >= r.frames) throw ReplayError("an event lies past the last frame");
        // Equal numbers pass, since one frame may have several inputs; their order in the list is
        // kept.
        if (frame < last) throw ReplayError("the events are not in frame order");
        last = static_cast<uint32_t>(frame);
        // Checks the whole entry, so the frame number and the verb count towards the 16 parts and
        // leave room for 14 arguments.
        checkBounded(e, kEventBounds);
        // Drops the leading frame number: [42, "verb", 3] is stored as frame 42 with the action
        // ["verb", 3]. The size check above ensures that the action has at least its verb.
        r.events.push_back({last, json(e.begin() + 1, e.end())});
    }
    const json& result = need(root, "result");
    if (!result.is_object()) throw ReplayError("\"result\" is not an object");
    const json& height = need(result, "maxHeight");
    if (!height.is_number_integer()) throw ReplayError("\"maxHeight\" is not a whole number");
    r.maxHeight = height.get<int32_t>();
    // Optional: without the key, services stays the empty object it starts as.
    if (auto it = root.find("services"); it != root.end()) {
        if (!it->is_object()) throw ReplayError("\"services\" is not an object");
        checkBounded(*it, kStateBounds);
        r.services = *it;
    }
    return r;
}

Replay Replay::parse(const std::string& text) {
    // No replay nests deep: a file of a million '[' stops at the limit instead of filling memory.
    bool tooDeep = false;
    // The final false makes bad syntax return a discarded value instead of throwing the library's
    // own exception, so the caller sees a ReplayError.
    json root = json::parse(
        text,
        [&](int depth, json::parse_event_t event, json&) {
            if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
                depth >= wire::kMaxJsonDepth)
                tooDeep = true;
            // Once the flag is set, each later callback also returns false, so nothing further is
            // kept.
            return !tooDeep;
        },
        false);
    // Tested before the discarded check, so a file that is too deep gets its own message and is
    // not called damaged.
    if (tooDeep) throw ReplayError("nests deeper than " + std::to_string(wire::kMaxJsonDepth) + " levels");
    if (root.is_discarded()) throw ReplayError("not valid JSON (damaged or truncated)");
    return fromJson(root);
}

Replay Replay::load(const std::filesystem::path& file) {
    // The error_code overloads report failures through ec rather than a filesystem exception,
    // which keeps ReplayError the one kind raised for a file that cannot be examined.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw ReplayError("not a file");
    uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw ReplayError("cannot be read");
    // The size is checked before the file is opened, as the whole of it is then read into memory.
    if (size > kMaxFileBytes) throw ReplayError("too large for a replay");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ReplayError("cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str());
}

}  // namespace vs
