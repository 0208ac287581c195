/*
 * Answers the HTTP routes through which players share replays, fetch them, report opening them and
 * collect those reports. Each handler checks the id or the body before it asks the store, and
 * turns an exception from the store into a 503. A secret is hashed before it reaches the store:
 * share saves the hash as the replay's owner, and news later asks for opens by the same hash.
 */
#include "server/ReplayApi.h"

#include <algorithm>
#include <iostream>

#include <nlohmann/json.hpp>

#include "server/RateLimits.h"
#include "server/ScoreRules.h"
#include "server/ShareRules.h"

namespace vss {

namespace {

using nlohmann::json;

// Bytes that are not valid UTF-8 become the replacement character instead of making dump throw;
// share calls this outside its try block, where a throw would escape the handler.
std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The cause goes to stderr only; the client gets a fixed text. The handlers pass any
// std::exception here, so a JSON access error inside their try blocks also ends as a 503.
Reply unavailable(const std::exception& e) {
    std::cerr << "store: " << e.what() << std::endl;
    return errorReply(503, "the replay store is unavailable");
}

// Serves both ways of running out: free disk below the reserve, and addReplay's refusal at
// replayStoreMaxBytes.
Reply noRoom() {
    Reply r = errorReply(507, "the server has no room for more shared replays just now");
    r.headers.emplace_back("Retry-After", "3600");
    return r;
}

// The body as an object, or the reply that refuses it.
std::optional<json> readBody(const RouteRequest& r, Reply& refusal) {
    // Checked before parsing, so an overlong body costs no parse. `refusal` is filled only when
    // the result is empty.
    if (r.body.size() > kMaxRequestBytes) {
        refusal = errorReply(413, "the body is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
        return std::nullopt;
    }
    std::string fault;
    std::optional<json> body = parseBody(r.body, fault);
    if (!body) refusal = errorReply(400, fault);
    return body;
}

// The secret of a body; empty when it is missing or not one of ours.
std::string secretOf(const json& body) {
    // A missing secret and a malformed one look the same to the caller; open tells them apart by
    // asking for the key itself.
    auto it = body.find("secret");
    if (it == body.end() || !it->is_string() || !validSecret(it->get_ref<const std::string&>())) return {};
    return it->get<std::string>();
}

// The order matters: the body is checked first, so a malformed upload uses up none of the sharer's
// limit, while one refused for lack of room has already been counted.
Reply share(ScoreStore& store, const ServerSettings& settings, const RouteRequest& r) {
    Reply refusal;
    std::optional<json> body = readBody(r, refusal);
    if (!body) return refusal;
    std::string secret = secretOf(*body);
    if (secret.empty()) return errorReply(400, "\"secret\" must be 16 to 128 letters, digits, '-' or '_'");
    auto replay = body->find("replay");
    if (replay == body->end()) return errorReply(400, "no \"replay\" in the body");
    // The read of the player's id further down has no check of its own and relies on this one.
    if (std::string fault = replayFault(*replay); !fault.empty()) return errorReply(400, fault);
    // The replay is stored as written out again here, so the size limit applies to this compact
    // text and not to the spacing the client sent.
    std::string stored = text(*replay);
    if (stored.size() > kMaxReplayBytes)
        return errorReply(413, "the replay is longer than " + std::to_string(kMaxReplayBytes) + " bytes");
    try {
        std::string owner = secretHash(secret);
        if (auto wait = overLimit(store, "share", "install:" + owner, settings.sharesPerInstallPerHour, 3600))
            return tooMany(*wait);
        // A client can pick a new secret and so count as a new install; the count by address still
        // holds it.
        if (auto wait = overLimit(store, "share", "address:" + r.peer, settings.sharesPerAddressPerHour, 3600))
            return tooMany(*wait);
        // The id, name and height start out empty and are filled in below. `stored` is moved from
        // here on: use kept.body.
        SharedReplay kept{{}, owner, (*replay)["player"]["id"].get<std::string>(), {}, 0, unixNow(), std::move(stored)};
        // What keeps it past its days: the run it holds being a board's top entry under this name.
        if (auto name = (*replay)["player"].find("name"); name != (*replay)["player"].end() && name->is_string())
            kept.name = name->get<std::string>();
        // A missing or non-integer maxHeight leaves the height at 0. Clamping comes before the
        // narrowing cast, so 5,000,000,000 becomes kMaxScore instead of wrapping, and -5 becomes
        // 0.
        if (auto result = replay->find("result"); result != replay->end() && result->is_object())
            if (auto height = result->find("maxHeight"); height != result->end() && height->is_number_integer())
                kept.height = static_cast<int32_t>(std::clamp<int64_t>(height->get<int64_t>(), 0, kMaxScore));
        // Replays never take the room score saves need: a full disk of them would stop every save.
        std::optional<uint64_t> free = store.freeDiskBytes();
        // With a reserve of 1,000,000 bytes, a replay of 4,000 needs 1,004,000 free. When the
        // store reports no figure, this check is skipped and only addReplay's own limit applies.
        if (free && *free < settings.diskReserveBytes + kept.body.size()) return noRoom();
        // 128 random bits do not meet twice; should they, the next draw is kept.
        for (int attempt = 0; attempt < 3; ++attempt) {
            kept.id = randomReplayId();
            // Any answer but Yes or NoRoom counts as an id already in use and leads to another
            // draw; after three the upload gets a 503.
            ScoreStore::Kept done = store.addReplay(kept, settings.replayStoreMaxBytes);
            if (done == ScoreStore::Kept::Yes) return Reply{201, text(json{{"id", kept.id}})};
            if (done == ScoreStore::Kept::NoRoom) return noRoom();
        }
        return errorReply(503, "no free replay id was found");
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

Reply fetch(ScoreStore& store, const RouteRequest& r) {
    const std::string& id = r.params.at("id");
    // A malformed id gets the same 404 as an unknown one, without a query.
    if (!validReplayId(id)) return errorReply(404, "no such replay");
    try {
        std::optional<std::string> replay = store.replay(id);
        if (!replay) return errorReply(404, "no such replay");
        // The stored text goes out as it is, with no parsing.
        return Reply{200, std::move(*replay)};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

// An open counts once per receiving install, known by its secret's hash: a player id is only what
// the receiver says it is, so a thousand invented ids from one install count once. An open without
// a secret is answered and counts nothing.
Reply open(ScoreStore& store, const ServerSettings& settings, const RouteRequest& r) {
    const std::string& id = r.params.at("id");
    if (!validReplayId(id)) return errorReply(404, "no such replay");
    Reply refusal;
    std::optional<json> body = readBody(r, refusal);
    if (!body) return refusal;
    auto receiver = body->find("receiver");
    if (receiver == body->end() || !receiver->is_string() || !validPlayerId(receiver->get_ref<const std::string&>()))
        return errorReply(400, "\"receiver\" must be 1 to 64 letters, digits, '-' or '_'");
    auto first = body->find("firstLaunch");
    if (first == body->end() || !first->is_boolean()) return errorReply(400, "\"firstLaunch\" must be true or false");
    // The key's presence decides, not its validity: a malformed secret is refused with 400 rather
    // than treated as an uncounted open.
    bool anonymous = !body->contains("secret");
    std::string secret = secretOf(*body);
    if (!anonymous && secret.empty()) return errorReply(400, "\"secret\" must be 16 to 128 letters, digits, '-' or '_'");
    try {
        if (anonymous) {
            // An uncounted open writes nothing and skips the rate limit, but still has to name an
            // existing replay.
            if (store.sql("SELECT 1 FROM shared_replays WHERE id = ?1", {id}).empty()) return errorReply(404, "no such replay");
            return Reply{200, text(json{{"counted", false}})};
        }
        if (auto wait = overLimit(store, "open", "address:" + r.peer, settings.opensPerAddressPerHour, 3600))
            return tooMany(*wait);
        std::optional<bool> counted = store.addOpen(id, receiver->get<std::string>(), secretHash(secret), first->get<bool>());
        // Empty means there is no such replay; false means it exists but this open added nothing
        // to the count.
        if (!counted) return errorReply(404, "no such replay");
        return Reply{200, text(json{{"counted", *counted}})};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

Reply news(ScoreStore& store, const RouteRequest& r) {
    Reply refusal;
    std::optional<json> body = readBody(r, refusal);
    if (!body) return refusal;
    std::string secret = secretOf(*body);
    if (secret.empty()) return errorReply(400, "\"secret\" must be 16 to 128 letters, digits, '-' or '_'");
    try {
        // Made an array up front, so having no news gives [] and not null.
        json opens = json::array();
        // A secret nobody shared with simply has no news: the reply tells nothing about others.
        for (const ReplayOpen& o : store.takeNews(secretHash(secret), kMaxNewsPerAsk))
            opens.push_back({{"receiver", o.receiver}, {"firstLaunch", o.firstLaunch}});
        return Reply{200, text(json{{"opens", std::move(opens)}})};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

}  // namespace

// The handlers hold the store by reference, so it must outlive the router; the settings are
// copied, so later changes to the caller's do not reach them.
void addReplayRoutes(Router& router, ScoreStore& store, ServerSettings settings) {
    const std::string replays = vs::wire::kReplaysPath;
    router.add("POST", replays, [&store, settings](const RouteRequest& r) { return share(store, settings, r); });
    router.add("GET", replays + "/{id}", [&store](const RouteRequest& r) { return fetch(store, r); });
    router.add("POST", replays + "/{id}/opens", [&store, settings](const RouteRequest& r) { return open(store, settings, r); });
    router.add("POST", vs::wire::kNewsPath, [&store](const RouteRequest& r) { return news(store, r); });
}

int64_t expireSharedReplays(ScoreStore& store, const ServerSettings& settings, int64_t now) {
    // Zero or fewer days turns expiry off. With 30, the cutoff is `now` less 2,592,000 s.
    if (settings.sharedReplayDays <= 0) return 0;
    return store.expireReplays(now - settings.sharedReplayDays * 86'400);
}

}  // namespace vss
