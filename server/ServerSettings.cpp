/*
 * Turns an optional JSON file into the server's settings. serverSettingsPath picks the file, and
 * loadServerSettings starts from the defaults and hands each key to its reader in a table, which
 * checks the value and writes one field. The first unknown key or refused value ends the load, so
 * half-read settings are not returned.
 */
#include "server/ServerSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

namespace vss {

namespace {

using nlohmann::json;

// Each key, with how it is read into the settings; false for a value of the wrong kind.
using Reader = std::function<bool(const json&, ServerSettings&)>;

// A member pointer names the field, so one template serves fields of different integer types. The
// JSON value must itself be a whole number: 1.5, 30.0 and "30" are refused.
template <typename T>
Reader whole(T ServerSettings::*field, int64_t least = 0) {
    return [field, least](const json& v, ServerSettings& s) {
        if (!v.is_number_integer() || v.get<int64_t>() < least) return false;
        s.*field = static_cast<T>(v.get<int64_t>());
        return true;
    };
}

Reader seconds(double ServerSettings::*field) {
    return [field](const json& v, ServerSettings& s) {
        if (!v.is_number() || v.get<double>() <= 0) return false;
        s.*field = v.get<double>();
        return true;
    };
}

// Built on the first call and shared after that. A new setting needs a line here, or its key is
// refused as unknown.
const std::map<std::string, Reader>& readers() {
    static const std::map<std::string, Reader> all = {
        {"replayStoreMaxBytes", whole(&ServerSettings::replayStoreMaxBytes)},
        {"diskReserveBytes", whole(&ServerSettings::diskReserveBytes)},
        {"sharedReplayDays", whole(&ServerSettings::sharedReplayDays)},
        {"runsPerInstallPerHour", whole(&ServerSettings::runsPerInstallPerHour)},
        {"runsPerAddressPerHour", whole(&ServerSettings::runsPerAddressPerHour)},
        {"sharesPerInstallPerHour", whole(&ServerSettings::sharesPerInstallPerHour)},
        {"sharesPerAddressPerHour", whole(&ServerSettings::sharesPerAddressPerHour)},
        {"nameClaimsPerInstallPerDay", whole(&ServerSettings::nameClaimsPerInstallPerDay)},
        {"nameClaimsPerAddressPerDay", whole(&ServerSettings::nameClaimsPerAddressPerDay)},
        {"opensPerAddressPerHour", whole(&ServerSettings::opensPerAddressPerHour)},
        {"verifyMaxFrames", whole(&ServerSettings::verifyMaxFrames)},
        {"verifyMaxCpuSeconds", seconds(&ServerSettings::verifyMaxCpuSeconds)},
        {"verifyMaxMemoryBytes", whole(&ServerSettings::verifyMaxMemoryBytes)},
        // A lease of 0 s would hand every job being verified to the next worker that asks.
        {"jobLeaseSeconds", whole(&ServerSettings::jobLeaseSeconds, 1)},
        {"ticketSlackSeconds", whole(&ServerSettings::ticketSlackSeconds)},
        {"dailySlackSeconds", whole(&ServerSettings::dailySlackSeconds)},
        {"runsKeptDays", whole(&ServerSettings::runsKeptDays)},
    };
    return all;
}

}  // namespace

std::optional<ServerSettings> loadServerSettings(const std::string& path, std::string& error) {
    ServerSettings settings;
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the settings file '" + path + "'";
        return std::nullopt;
    }
    // With exceptions off, broken JSON or an empty file yields a discarded value, which is no
    // object and so gets the message below. A file holding just {} passes and keeps the defaults.
    json root = json::parse(in, nullptr, false);
    if (!root.is_object()) {
        error = "the settings file '" + path + "' is not a JSON object";
        return std::nullopt;
    }
    for (const auto& [key, value] : root.items()) {
        auto reader = readers().find(key);
        if (reader == readers().end()) {
            error = "the settings file '" + path + "' has an unknown key \"" + key + "\"";
            return std::nullopt;
        }
        if (!reader->second(value, settings)) {
            // This only picks the wording: these two are the keys whose readers refuse 0, so a
            // change to a reader's lower bound must be matched here.
            bool aboveZero = key == "jobLeaseSeconds" || key == "verifyMaxCpuSeconds";
            error =
                "the settings file '" + path + "': \"" + key + "\" must be a number " + (aboveZero ? "above 0" : "of at least 0");
            return std::nullopt;
        }
    }
    return settings;
}

std::string serverSettingsPath() {
    // A variable set to an empty text counts as unset. A named file is not looked for here, so a
    // wrong name shows up when loadServerSettings tries to open it.
    if (const char* named = std::getenv("VAULTSPIRE_SERVER_SETTINGS"); named && *named) return named;
    std::error_code ec;
    return std::filesystem::exists("vaultspire-server.json", ec) ? "vaultspire-server.json" : "";
}

}  // namespace vss
