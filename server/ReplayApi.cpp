#include "server/ReplayApi.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "server/ShareRules.h"

namespace vss {

namespace {

using nlohmann::json;

std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply unavailable(const std::exception& e) {
    std::cerr << "store: " << e.what() << std::endl;
    return errorReply(503, "the replay store is unavailable");
}

Reply noRoom() {
    Reply r = errorReply(507, "the server has no room for more shared replays just now");
    r.headers.emplace_back("Retry-After", "3600");
    return r;
}

// The body as an object, or the reply that refuses it.
std::optional<json> readBody(const RouteRequest& r, Reply& refusal) {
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
    auto it = body.find("secret");
    if (it == body.end() || !it->is_string() || !validSecret(it->get_ref<const std::string&>())) return {};
    return it->get<std::string>();
}

Reply share(ScoreStore& store, const ServerSettings& settings, const RouteRequest& r) {
    Reply refusal;
    std::optional<json> body = readBody(r, refusal);
    if (!body) return refusal;
    std::string secret = secretOf(*body);
    if (secret.empty()) return errorReply(400, "\"secret\" must be 16 to 128 letters, digits, '-' or '_'");
    auto replay = body->find("replay");
    if (replay == body->end()) return errorReply(400, "no \"replay\" in the body");
    if (std::string fault = replayFault(*replay); !fault.empty()) return errorReply(400, fault);
    std::string stored = text(*replay);
    if (stored.size() > kMaxReplayBytes)
        return errorReply(413, "the replay is longer than " + std::to_string(kMaxReplayBytes) + " bytes");
    try {
        std::string owner = secretHash(secret);
        const std::string& player = (*replay)["player"]["id"].get_ref<const std::string&>();
        // Replays never take the room score saves need: a full disk of them would stop every save.
        std::optional<uint64_t> free = store.freeDiskBytes();
        if (free && *free < settings.diskReserveBytes + stored.size()) return noRoom();
        // 128 random bits do not meet twice; should they, the next draw is kept.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::string id = randomReplayId();
            ScoreStore::Kept kept = store.addReplay(id, owner, player, stored, settings.replayStoreMaxBytes);
            if (kept == ScoreStore::Kept::Yes) return Reply{201, text(json{{"id", id}})};
            if (kept == ScoreStore::Kept::NoRoom) return noRoom();
        }
        return errorReply(503, "no free replay id was found");
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

Reply fetch(ScoreStore& store, const RouteRequest& r) {
    const std::string& id = r.params.at("id");
    if (!validReplayId(id)) return errorReply(404, "no such replay");
    try {
        std::optional<std::string> replay = store.replay(id);
        if (!replay) return errorReply(404, "no such replay");
        return Reply{200, std::move(*replay)};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

Reply open(ScoreStore& store, const RouteRequest& r) {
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
    try {
        std::optional<bool> counted = store.addOpen(id, receiver->get<std::string>(), first->get<bool>());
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

void addReplayRoutes(Router& router, ScoreStore& store, ServerSettings settings) {
    const std::string replays = vs::wire::kReplaysPath;
    router.add("POST", replays, [&store, settings](const RouteRequest& r) { return share(store, settings, r); });
    router.add("GET", replays + "/{id}", [&store](const RouteRequest& r) { return fetch(store, r); });
    router.add("POST", replays + "/{id}/opens", [&store](const RouteRequest& r) { return open(store, r); });
    router.add("POST", vs::wire::kNewsPath, [&store](const RouteRequest& r) { return news(store, r); });
}

}  // namespace vss
