#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vs {

// What one verification may spend; a run past any of them is rejected, never left running.
struct VerifyLimits {
    uint32_t maxFrames;     // frames of the replay
    double maxCpuSeconds;   // this thread's CPU time for the whole verification
    size_t maxMemoryBytes;  // growth of the process's resident memory during it
};

// What the server ranks: the re-simulated run, never what the replay claims.
struct VerifyResult {
    enum class Status { Verified, Rejected, Unverifiable } status = Status::Rejected;
    std::string reason;      // one line, empty when verified
    int height = 0;          // re-simulated greatest height, whole metres
    std::string board;       // which board the run belongs to ("tower", "shaft", "jetpack", or a daily board id)
    std::string name;        // the player's name recorded in the replay
    double gameSeconds = 0;  // the run's whole game time, for the server's wall-time check
    std::string ghostTrack;  // the compact ghost track of the re-simulated run (once the recorder writes one)
};

// Plays submitted replays again with the game's own engine, scenes and assets, headless (no
// window, no sound device, nothing sent or written). The engine and the assets stay loaded from
// one run to the next and are reset for each, so a worker pays no start-up per run. One thread
// at a time per Verifier.
class Verifier {
public:
    explicit Verifier(std::string assetsDir);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    VerifyResult verify(std::string_view replayJson, const VerifyLimits&);

private:
    struct Warm;
    std::unique_ptr<Warm> warm_;
};

}  // namespace vs
