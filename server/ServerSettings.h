#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vss {

// What an operator may tune without a rebuild, from an optional JSON file (see load()). Every key
// is optional; an unknown key or a value of the wrong kind stops the server with one line.
struct ServerSettings {
    // Room for shared replays: their total size, and free disk the server keeps for score saves
    // (a SQLite file's disk; PostgreSQL keeps its own).
    uint64_t replayStoreMaxBytes = 1ull << 30;
    uint64_t diskReserveBytes = 256ull << 20;
    // A shared replay is kept this long (0: for ever), unless its run is a shown board's top entry.
    int64_t sharedReplayDays = 30;
    // Rate limits: how many per hour (per day for name claims) per install and per address. A
    // name claim is a name an install takes (its first, or a rename); an open counts per address
    // only (one install counts once per replay whatever it sends).
    int64_t runsPerInstallPerHour = 120;
    int64_t runsPerAddressPerHour = 600;
    int64_t sharesPerInstallPerHour = 30;
    int64_t sharesPerAddressPerHour = 120;
    int64_t nameClaimsPerInstallPerDay = 5;
    int64_t nameClaimsPerAddressPerDay = 20;
    int64_t opensPerAddressPerHour = 60;
    // Verification: each run's limits, the lease after which a job is taken again when nothing
    // renews it (its worker's supervisor renews it every few seconds while it lives), the slack a
    // run's game time gets over the wall time since its ticket, and the time a daily run may
    // have begun before its day ended (its upload minus its game time, against the day's end).
    uint32_t verifyMaxFrames = 216'000;
    double verifyMaxCpuSeconds = 20;
    uint64_t verifyMaxMemoryBytes = 48ull << 20;
    int64_t jobLeaseSeconds = 30;
    int64_t ticketSlackSeconds = 30;
    int64_t dailySlackSeconds = 600;
    // A decided run's row is kept this long (0: for ever), unless it holds a board's top place.
    int64_t runsKeptDays = 7;
};

// Reads the settings from `path` over the defaults. nullopt (with a one-line reason) when the
// file cannot be read or holds anything but known keys with numbers of the right kind.
std::optional<ServerSettings> loadServerSettings(const std::string& path, std::string& error);

// The file the server reads: $VAULTSPIRE_SERVER_SETTINGS, else vaultspire-server.json in the
// current folder when it is there; empty when there is none (the defaults hold).
std::string serverSettingsPath();

}  // namespace vss
