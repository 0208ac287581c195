#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "protocol/Wire.h"

namespace vs {

class Engine;
class HttpClient;
struct HttpLimits;

// What an upload of a replay to the score server came to: its address, or why there is none.
struct ReplayUpload {
    std::string address;
    std::string error;  // what went wrong, in full: for the log
    std::string said;   // the same in the player's words, at most two lines, for the share dialog
};

// The score server's side of sharing replays: uploads, opens of shared replays, and the news of
// this install's shares. Every call goes out at once and answers on the main thread later.
namespace replayshare {

// No shared replay is longer (the server refuses longer ones too).
inline constexpr size_t kMaxReplayBytes = wire::kMaxSharedReplayBytes;

// base + "/vaultspire-php/public/replays/" + id.
std::string address(const std::string& base, const std::string& id);
// Whether this names a replay on a score server (http:// or https://), not a file.
bool isAddress(const std::string& text);

// Uploads the replay file with this install's secret. `done` gets the address, or the reason in
// a few words (offline included).
void upload(Engine& engine, const std::filesystem::path& file, std::function<void(ReplayUpload)> done);

// Tells the server that this install opened the shared replay at `address`: the install's
// secret is what the server counts the open by (once per install), the player id what the
// sharer hears of.
void reportOpen(HttpClient& http, const std::string& address, const std::string& receiver, const std::string& secret,
                bool firstLaunch, const HttpLimits& limits);

// Asks the server for the opens of this install's shares not heard yet and posts a "sent share
// opened" event for each. Nothing is asked offline, before the first share, or while asking.
void askNews(Engine& engine);

}  // namespace replayshare
}  // namespace vs
