#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Module.h"

namespace vs {

class Engine;

// Sends each lost run's replay to the score server, which plays it again before it ranks it,
// and follows the check until it ends: the lose screen and the board read what to say from here
// ("Checking your run…", then the rank, or why the run is not ranked). As an engine module it
// outlives the scene, so a retry does not lose a check under way.
//
// A run whose replay cannot reach the server (offline, the server down or busy) is kept in the
// data folder's unsent/ (the best one of each board) and sent when the server answers again; the
// best height itself is the settings' and never depends on this. At the run's start it asks the
// server for a ticket, which the run then carries. Nothing is sent while a replay plays, offline,
// without a data folder to read the replay from, or without a player name.
class RunSubmitter : public Module {
public:
    static constexpr const char* kChecking = "Checking your run\u2026";

    void start(Engine& engine) override { engine_ = &engine; }
    void frame() override;

    // What the lose screen and the board say of this board's last run ("" before one was sent).
    std::string line(const std::string& board) const;
    // Why the server refused the player's name, for the name panel; empty when it did not.
    const std::string& nameRefusal() const { return nameRefusal_; }
    // The player chose this name: the server binds it to this install (freeing the old one), or
    // answers that another player has it (then nameRefusal() says so and `refused` runs).
    void claimName(const std::string& name, std::function<void()> refused = {});
    // Bumped whenever a line or the name refusal changes, so that screens redraw only then.
    uint64_t changes() const { return changes_; }

    // Sends the runs kept in unsent/ (at most one a board), each once the last one went.
    void sendUnsent();

private:
    struct Check {
        std::string id;  // the server's run id, once it took the run
        std::string line;
        bool polling = false;
        std::chrono::steady_clock::time_point nextLook{}, giveUpAt{};
    };

    void runStarted();
    void runLost(const std::filesystem::path& replayFile, const std::string& board);
    void submit(std::string replayText, const std::string& board, std::optional<std::string> ticket, bool unsent);
    void poll(const std::string& board);
    void keepUnsent(const std::string& replayText, const std::string& board);
    void say(const std::string& board, std::string line);
    std::filesystem::path unsentDir() const;

    Engine* engine_ = nullptr;
    int recordingsSeen_ = 0;
    bool wasRecording_ = false;
    bool unsentTried_ = false;
    std::optional<std::string> ticket_;
    bool ticketAsked_ = false;
    uint64_t ticketTape_ = 0;              // the recorder's tape (the run) the ticket is for
    std::map<std::string, Check> checks_;  // by board
    std::string nameRefusal_;
    uint64_t changes_ = 0;
    // Answers may come after this module is gone (the engine finishes its requests last).
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace vs
