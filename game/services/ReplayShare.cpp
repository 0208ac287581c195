/*
 * Builds the JSON requests that share replays through the score server and checks each reply
 * before anything is made of it. An upload turns a replay file into an address on that server;
 * opening such an address is reported under it, and the news request later brings the opens back
 * as events on ReferralService. Requests go through HttpClient and their outcome arrives in a
 * callback. The install's secret travels in every request body, and the service's askingNews flag
 * keeps two news requests from running at once.
 */
#include "game/services/ReplayShare.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/services/PlayerId.h"
#include "game/services/ReferralService.h"
#include "game/services/Replay.h"

namespace vs::replayshare {

namespace {

using nlohmann::json;

using wire::kNewsPath;
using wire::kReplaysPath;

// The ids the server makes: 32 lowercase hexadecimal digits. Anything else is not followed.
bool plausibleId(const std::string& id) {
    // Checked before the id is joined into an address: "../x" or an id in uppercase is turned
    // away.
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string failure(const HttpReply& reply) {
    if (!reply.completed) return reply.error;
    return "HTTP " + std::to_string(reply.status);
}

bool ok(const HttpReply& reply) { return reply.completed && reply.status >= 200 && reply.status <= 299; }

}  // namespace

std::string address(const std::string& base, const std::string& id) { return base + kReplaysPath + "/" + id; }

bool isAddress(const std::string& text) { return text.starts_with("http://") || text.starts_with("https://"); }

void upload(Engine& engine, const std::filesystem::path& file, std::function<void(ReplayUpload)> done) {
    HttpClient& http = engine.module<HttpClient>();
    ScoreServerSettings server = ScoreServerSettings::load(engine);
    // Callers are promised an answer later, so even a failure known at once is handed to http.post
    // instead of calling done here.
    auto fail = [&http, done](std::string why, std::string said) { http.post([done, why, said] { done({{}, why, said}); }); };
    if (server.offline()) return fail("no score server is set", "Not uploaded: no score server is set");
    std::string body;
    try {
        json replay = Replay::load(file).toJson();
        // The limit is for the replay alone, so it is measured without the secret and the wrapping
        // object, and before the move below empties it.
        if (replay.dump().size() > kMaxReplayBytes)
            return fail("the replay is too long to share", "Not uploaded: this replay\nis too long to share");
        body = json{{"secret", shareSecret(engine.settings())}, {"replay", std::move(replay)}}.dump();
    } catch (const ReplayError& e) {
        return fail(std::string("the replay file cannot be read (") + e.what() + ")",
                    "Not uploaded: the replay file\ncannot be read");
    }
    std::string base = server.base;
    http.startPost(base + kReplaysPath, body, server.limits, [done, base](HttpReply reply) {
        if (!reply.completed) return done({{}, failure(reply), "Not uploaded: the score server\ncannot be reached right now"});
        if (!ok(reply)) return done({{}, failure(reply), "Not uploaded: the score server\nturned the replay down"});
        // With exceptions off, a malformed body parses to a discarded value, which is no object
        // and so ends at the last branch.
        json answer = json::parse(reply.body, nullptr, false);
        // find is for objects; the end() of the other case only gives id a value, which is why
        // is_object is asked again before id is used.
        auto id = answer.is_object() ? answer.find("id") : answer.end();
        if (answer.is_object() && id != answer.end() && id->is_string() && plausibleId(id->get<std::string>()))
            return done({address(base, id->get<std::string>()), {}, {}});
        done({{}, "the server gave no replay id", "Not uploaded: the score server\ngave no address for it"});
    });
}

void reportOpen(HttpClient& http, const std::string& address, const std::string& receiver, const std::string& secret,
                bool firstLaunch, const HttpLimits& limits) {
    std::string body = json{{"receiver", receiver}, {"firstLaunch", firstLaunch}, {"secret", secret}}.dump();
    // Nobody waits for the outcome: a failed report is logged and not sent again from here.
    http.startPost(address + "/opens", body, limits, [address](HttpReply reply) {
        if (!ok(reply)) log::warn("replay: the open of " + address + " was not counted (" + failure(reply) + ")");
    });
}

void askNews(Engine& engine) {
    ScoreServerSettings server = ScoreServerSettings::load(engine);
    std::string secret = existingShareSecret(engine.settings());
    ReferralService* referrals = engine.findModule<ReferralService>();
    if (server.offline() || secret.empty() || !referrals || referrals->askingNews) return;
    referrals->askingNews = true;
    std::string body = json{{"secret", secret}}.dump();
    Engine* game = &engine;
    engine.module<HttpClient>().startPost(server.base + kNewsPath, body, server.limits, [game](HttpReply reply) {
        // An answer that comes while the engine goes finds the service gone and is dropped.
        ReferralService* referrals = game->findModule<ReferralService>();
        if (!referrals) return;
        // Cleared before the reply is judged, so that each early return below still leaves the
        // next askNews free to ask.
        referrals->askingNews = false;
        if (!ok(reply)) return log::warn("sharing: no news of the shared replays (" + failure(reply) + ")");
        json answer = json::parse(reply.body, nullptr, false);
        auto opens = answer.is_object() ? answer.find("opens") : answer.end();
        if (!answer.is_object() || opens == answer.end() || !opens->is_array())
            return log::warn("sharing: the news of the shared replays is not a list of opens");
        size_t skipped = 0;
        // Entries are judged one by one: of five opens with two malformed, three become events and
        // one warning counts 2.
        for (const json& o : *opens) {
            auto receiver = o.is_object() ? o.find("receiver") : o.end();
            auto first = o.is_object() ? o.find("firstLaunch") : o.end();
            if (!o.is_object() || receiver == o.end() || first == o.end() || !receiver->is_string() || !first->is_boolean() ||
                !Replay::plainName(receiver->get<std::string>())) {
                ++skipped;
                continue;
            }
            // post leaves the event with the service; the handlers hear of it when
            // ShareReferralHandler::onFrame calls deliver.
            referrals->post({ReferralEvent::Kind::SentShareOpened, first->get<bool>(), receiver->get<std::string>()});
        }
        if (skipped) log::warn("sharing: " + std::to_string(skipped) + " opens in the news were not readable");
    });
}

}  // namespace vs::replayshare
