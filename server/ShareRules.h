#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/Wire.h"

namespace vss {

// A shared replay is the game's replay file as JSON: at most this long, and of this version.
constexpr size_t kMaxReplayBytes = vs::wire::kMaxSharedReplayBytes;
constexpr int kReplayVersion = vs::wire::kReplayVersion;
// Room for the upload's envelope around the replay; no request body is longer.
constexpr size_t kMaxRequestBytes = kMaxReplayBytes + 4096;
// Nesting no replay needs: deeper bodies are refused before anything walks them.
constexpr int kMaxJsonDepth = vs::wire::kMaxJsonDepth;
constexpr int kMaxNewsPerAsk = 100;

// Player ids and secrets: 1..64 and 16..128 characters of A-Z a-z 0-9 - _ (no escapes to go wrong).
bool validPlayerId(std::string_view id);
bool validSecret(std::string_view secret);
// A replay id as this server makes them: 32 lowercase hexadecimal digits.
bool validReplayId(std::string_view id);

// A request body as a JSON object; nullopt (with the reason) when it is not one, or nests too deep.
std::optional<nlohmann::json> parseBody(std::string_view body, std::string& fault);
// Empty when the value is shaped like the game's replay of kReplayVersion, else the reason.
std::string replayFault(const nlohmann::json& replay);

// 128 random bits from the system's cryptographic source, as hex: ids nobody can guess.
std::string randomReplayId();
// SHA-256 of the text, as lowercase hex: what the store keeps in place of a secret.
std::string secretHash(std::string_view secret);

}  // namespace vss
