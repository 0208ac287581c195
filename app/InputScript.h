#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vs {

class Engine;

// One line of an input file: what the player does at the start of one frame.
struct InputEvent {
    enum class Verb { Call, Press, Release, Key, Click, Type, Set, Window };
    uint64_t frame = 0;
    int line = 0;  // in the file, from 1
    Verb verb = Verb::Call;
    std::string target;                // operation, control, key name, object name, PATH or window event
    std::vector<nlohmann::json> args;  // call: its arguments; set: the one value
    bool down = false;                 // key: pressed or let go
    std::string text;                  // type: the text
    std::string source;                // the line after its frame number, without the comment
};

// A scripted player for headless runs, read whole before the run so that a typo fails at once:
//   FRAME VERB ARGS...   # comment
class InputScript {
public:
    InputScript() = default;
    // Throws LoadError "FILE:LINE: ..." for the first malformed line.
    static InputScript parse(std::string_view text, const std::string& file);
    static InputScript load(const std::filesystem::path& file);

    // Applies the events of this frame in file order. Throws LoadError "FILE:LINE: ..." when one
    // names a PATH, object or control the running game does not have.
    void applyFrame(Engine& engine, uint64_t frame);
    // The same, telling `applied` about each event just before it applies (a recording hears it).
    void applyFrame(Engine& engine, uint64_t frame, const std::function<void(const InputEvent&)>& applied);

    const std::vector<InputEvent>& events() const { return events_; }
    const std::string& file() const { return file_; }

private:
    void apply(Engine& engine, const InputEvent& event) const;

    std::string file_;
    std::vector<InputEvent> events_;  // by frame, file order within a frame
    size_t next_ = 0;
};

}  // namespace vs
