/*
 * Checks the shape of ids, secrets, request bodies and replays, and makes random ids and hashes as
 * hex. parseBody bounds the nesting while it parses, and replayFault takes a parsed value and
 * returns the first thing wrong with it as text. The functions share no state; malformed input
 * comes back as a result, while a failing OpenSSL call throws.
 */
#include "server/ShareRules.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "protocol/ReplayContent.h"

namespace vss {

namespace {

using nlohmann::json;

// Both bounds are inclusive and count bytes. The explicit ranges keep the answer independent of
// the locale.
bool plainToken(std::string_view text, size_t min, size_t max) {
    if (text.size() < min || text.size() > max) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

// The high half comes first: byte 0xa7 becomes "a7", and n bytes become 2n digits.
std::string hex(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Not derived from json::exception, so parseBody can tell too much nesting from text that is not
// JSON.
struct TooDeep {};

// The parser stores whole numbers without a minus sign as unsigned, so -1 and 1.5 fail here. A max
// of UINT64_MAX leaves just that type check.
bool wholeAtMost(const json& root, const char* key, uint64_t max) {
    auto it = root.find(key);
    return it != root.end() && it->is_number_unsigned() && it->get<uint64_t>() <= max;
}

}  // namespace

bool validPlayerId(std::string_view id) { return plainToken(id, 1, 64); }
bool validSecret(std::string_view secret) { return plainToken(secret, 16, 128); }

bool validReplayId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<json> parseBody(std::string_view body, std::string& fault) {
    json root;
    try {
        // The callback sees every level as it opens (the outermost at depth 0): a hostile body
        // stops at the limit, and a body of exactly kMaxJsonDepth levels passes.
        root = json::parse(body, [](int depth, json::parse_event_t event, json&) {
            bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
            if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        fault = "the body nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    } catch (const json::exception&) {
        fault = "the body is not JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        fault = "the body is not a JSON object";
        return std::nullopt;
    }
    return root;
}

// The order matters: each check returns before a later line looks inside a value of the wrong
// type, and the content check runs last, on a replay whose outline is known.
std::string replayFault(const json& replay) {
    if (!replay.is_object()) return "\"replay\" is not a JSON object";
    auto format = replay.find("format");
    if (format == replay.end() || *format != vs::wire::kReplayFormat) return "\"replay\" is not a Vaultspire replay";
    auto version = replay.find("version");
    if (version == replay.end() || !version->is_number_unsigned() || version->get<uint64_t>() != kReplayVersion)
        return "\"replay\" is not of version " + std::to_string(kReplayVersion);
    auto player = replay.find("player");
    if (player == replay.end() || !player->is_object()) return "\"replay\" has no player";
    auto id = player->find("id");
    if (id == player->end() || !id->is_string() || !validPlayerId(id->get_ref<const std::string&>()))
        return "the replay's player id is missing or not 1 to 64 letters, digits, '-' or '_'";
    auto scene = replay.find("scene");
    if (scene == replay.end() || !scene->is_string()) return "\"replay\" names no scene";
    if (!wholeAtMost(replay, "seed", UINT64_MAX) || !wholeAtMost(replay, "frames", vs::wire::kMaxReplayFrames))
        return "\"replay\" has no seed or no frame count of at most an hour";
    auto events = replay.find("events");
    if (events == replay.end() || !events->is_array()) return "\"replay\" has no list of events";
    // Only what a player does: nothing that would drive the game of whoever opens it.
    if (std::string fault = vs::wire::replayContentFault(replay); !fault.empty()) return "the replay: " + fault;
    return {};
}

// Sixteen bytes give the 32 lowercase digits that validReplayId accepts.
std::string randomReplayId() {
    unsigned char bytes[16];
    // Throws rather than returning an id made from bytes that were not filled.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("the system's random source failed");
    return hex(bytes, sizeof bytes);
}

// A SHA-256 digest is 32 bytes, so the text has 64 digits. The same secret gives the same text,
// which lets rows be found by equality.
std::string secretHash(std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(secret.data(), secret.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, length);
}

}  // namespace vss
