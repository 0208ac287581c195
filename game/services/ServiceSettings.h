#pragma once
#include <filesystem>
#include <string>

namespace vs {

class Engine;

// The addresses the game sends players to (sharing, the store page, the privacy policy), kept in
// assets/config/services.json so that none of them is written into the code.
struct ServiceSettings {
    std::string twitterAddress;  // the tweet-intent endpoint, without a query
    std::string appStoreLink;    // where a shared message sends friends
    std::string privacyPolicyUrl;
    std::string adId;  // the advertising service's game identifier (7 digits)

    // A missing or damaged file, or a value that is not a string, logs one warning line and
    // leaves the values empty.
    static ServiceSettings load(const std::filesystem::path& file);
    // The game's own file under its assets directory.
    static ServiceSettings load(const Engine& engine);
};

}  // namespace vs
