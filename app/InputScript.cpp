/*
 * Turns a text file of timed player actions into events and plays them into a running engine.
 * Parsing cuts comments, reads each line through a LineReader and sorts the events by frame;
 * applyFrame then moves a cursor through that list, so frames must be asked for in rising order.
 * The syntax is checked in full while parsing, and apply relies on it, while names of objects and
 * controls can only be checked against the engine when their frame comes. Errors from both stages
 * carry the file and line.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

#include "app/AppError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Path.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/UiInput.h"

namespace vs {

namespace {

using json = nlohmann::json;

// Names match exactly, capitals included: "R" is a key and "r" is not. The error text in event()
// lists them by hand, so change both together.
constexpr std::array<std::string_view, 5> kKeyNames = {"R", "left", "right", "up", "escape"};

// What the window or the phone does to the app, by the name input files use.
std::optional<AppEvent> windowEvent(std::string_view name) {
    // Only these four can be scripted; another app event's name gives nullopt, and the line is
    // refused.
    for (AppEvent e : {AppEvent::FocusLost, AppEvent::FocusGained, AppEvent::Background, AppEvent::Foreground})
        if (name == appEventName(e)) return e;
    return std::nullopt;
}

// The carriage return counts as a space, so files with Windows line ends parse the same, as load()
// reads in binary mode.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts the "# comment" off, leaving any '#' inside "quoted text".
std::string_view withoutComment(std::string_view line) {
    // Each quote flips the state and there is no escape. In `5 call A.B.C "#1" # go` the first #
    // is kept and the second starts the comment. After an unclosed quote nothing is cut.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// The first word, and what follows it with the spaces between taken off.
std::pair<std::string_view, std::string_view> firstWord(std::string_view s) {
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    return {s.substr(0, end), trim(s.substr(end))};
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    // firstWord gets its own copy of `rest` before tie assigns the new pair, so overwriting both
    // variables in the step is fine. An empty word ends the loop.
    for (auto [w, rest] = firstWord(s); !w.empty(); std::tie(w, rest) = firstWord(rest)) out.push_back(w);
    return out;
}

// Reads one line; `fail` throws with the file and line in front.
class LineReader {
public:
    LineReader(const std::string& file, int line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& what) const { throw LoadError(file_ + ":" + std::to_string(line_) + ": " + what); }

    uint64_t frame(std::string_view word) const {
        uint64_t f = 0;
        auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), f);
        // Both tests are needed: the error code catches an empty word, a minus sign or a number
        // too big for 64 bits, while the end pointer catches trailing characters, as in "12x".
        if (ec != std::errc() || p != word.data() + word.size()) fail("bad frame number '" + std::string(word) + "'");
        return f;
    }

    // Numbers, true/false, vectors like 0,120, or "quoted text" (which may hold spaces).
    std::vector<json> arguments(std::string_view s) const {
        // `3 "two words" true` gives three values. Each round takes one argument off the front of
        // the text and trims, so the loop ends when nothing is left.
        std::vector<json> args;
        s = trim(s);
        while (!s.empty()) {
            if (s.front() == '"') {
                // The next quote closes the text, since there is no escape, so an argument cannot
                // hold a quote itself. An empty "" is accepted as an empty string.
                size_t close = s.find('"', 1);
                if (close == std::string_view::npos) fail("text argument " + std::string(s) + " has no closing quote");
                args.emplace_back(std::string(s.substr(1, close - 1)));
                s = s.substr(close + 1);
                if (!s.empty() && !isSpace(s.front())) fail("expected a space after the quoted text");
            } else {
                auto [word, rest] = firstWord(s);
                json v = parseValue(word);
                // A bare word that parses as text is refused, so a misspelt `ture` stops here
                // instead of reaching the operation as a string.
                if (v.is_string()) fail("argument '" + std::string(word) + "' must be a number, true/false or \"quoted text\"");
                args.push_back(std::move(v));
                s = rest;
            }
            s = trim(s);
        }
        return args;
    }

    // Takes the frame number and the verb off the front, then lets each verb check its own
    // remainder. Fields the verb does not use keep their defaults.
    InputEvent event(std::string_view text) const {
        auto [frameWord, afterFrame] = firstWord(text);
        InputEvent e;
        e.line = line_;
        e.frame = frame(frameWord);
        // Kept as written after the frame number, so the line can be stored and parsed again under
        // another frame.
        e.source = afterFrame;
        auto [verb, rest] = firstWord(afterFrame);
        if (verb.empty()) fail("expected a verb after the frame number");
        if (verb == "call") {
            auto [target, args] = firstWord(rest);
            // Two dots, neither at an end nor side by side, leave exactly three non-empty parts:
            // Hero.Mover.jump passes, Hero..jump does not. The count comes first, so front() and
            // back() are not reached on an empty target.
            if (std::count(target.begin(), target.end(), '.') != 2 || target.front() == '.' || target.back() == '.' ||
                target.find("..") != std::string_view::npos)
                fail("expected call OBJECT.Component.Operation [arguments], got '" + std::string(rest) + "'");
            e.verb = InputEvent::Verb::Call;
            e.target = target;
            e.args = arguments(args);
        } else if (verb == "press" || verb == "release") {
            auto w = words(rest);
            if (w.size() != 1 || (w[0] != "left" && w[0] != "right" && w[0] != "up"))
                fail("expected " + std::string(verb) + " left|right|up, got '" + std::string(rest) + "'");
            e.verb = verb == "press" ? InputEvent::Verb::Press : InputEvent::Verb::Release;
            e.target = w[0];
        } else if (verb == "key") {
            auto w = words(rest);
            if (w.size() != 2 || (w[1] != "down" && w[1] != "up"))
                fail("expected key NAME down|up, got '" + std::string(rest) + "'");
            if (std::find(kKeyNames.begin(), kKeyNames.end(), w[0]) == kKeyNames.end())
                fail("unknown key '" + std::string(w[0]) + "' (keys: R, left, right, up, escape)");
            e.verb = InputEvent::Verb::Key;
            e.target = w[0];
            e.down = w[1] == "down";
        } else if (verb == "click") {
            if (rest.empty()) fail("expected click OBJECT");
            e.verb = InputEvent::Verb::Click;
            // The whole remainder is the name, so an object name may contain spaces and needs no
            // quotes.
            e.target = rest;
        } else if (verb == "type") {
            if (rest.empty()) fail("expected type TEXT");
            e.verb = InputEvent::Verb::Type;
            // Taken literally: quotes stay part of the text, unlike in a call's arguments, though
            // they still protect a # from being cut as a comment.
            e.text = rest;
        } else if (verb == "set") {
            // The first = splits the line, so a value may contain more of them: `a.b=c=d` sets a.b
            // from `c=d`.
            size_t eq = rest.find('=');
            if (eq == std::string_view::npos || trim(rest.substr(0, eq)).empty())
                fail("expected set PATH=VALUE, got '" + std::string(rest) + "'");
            e.verb = InputEvent::Verb::Set;
            e.target = trim(rest.substr(0, eq));
            e.args.push_back(parseValue(trim(rest.substr(eq + 1))));
        } else if (verb == "window") {
            auto w = words(rest);
            // apply() dereferences windowEvent of this word without testing it, so an unknown name
            // has to be refused here.
            if (w.size() != 1 || !windowEvent(w[0]))
                fail("expected window focus-lost|focus-gained|background|foreground, got '" + std::string(rest) + "'");
            e.verb = InputEvent::Verb::Window;
            e.target = w[0];
        } else {
            fail("unknown verb '" + std::string(verb) + "' (verbs: call, press, release, key, click, type, set, window)");
        }
        return e;
    }

private:
    // A reference, not a copy: a reader must not outlive the string given to it. parse() makes one
    // for a single line only.
    const std::string& file_;
    int line_;
};

}  // namespace

InputScript InputScript::parse(std::string_view text, const std::string& file) {
    InputScript script;
    script.file_ = file;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // When no newline is left, `end` is npos and substr takes the rest, so a last line without
        // one is read too.
        std::string_view line = trim(withoutComment(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before the empty test, so blank and comment lines keep the numbers in errors
        // equal to those in the file.
        ++lineNumber;
        if (!line.empty()) script.events_.push_back(LineReader(file, lineNumber).event(line));
    }
    // Lines may stand in any order in the file. The sort has to be stable: with frames 5, 2, 5 the
    // two events of frame 5 keep their file order, and a press and its release on one frame do not
    // swap.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return script;
}

InputScript InputScript::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

void InputScript::applyFrame(Engine& engine, uint64_t frame) { applyFrame(engine, frame, {}); }

// The cursor never goes back: asking again for a frame already played applies nothing, and events
// of frames that were jumped over are dropped, not made up for.
void InputScript::applyFrame(Engine& engine, uint64_t frame, const std::function<void(const InputEvent&)>& applied) {
    while (next_ < events_.size() && events_[next_].frame < frame) ++next_;  // frames that were skipped
    while (next_ < events_.size() && events_[next_].frame == frame) {
        if (applied) applied(events_[next_]);
        // The cursor moves on before apply runs, so an event that throws is not tried again by a
        // later call.
        apply(engine, events_[next_++]);
    }
}

namespace {
// Whether the scene has such a control or button at all, shown or hidden.
bool hasControl(Engine& engine, const std::string& name) {
    for (Object* o : engine.objects())
        for (OnScreenControl* c : o->getAll<OnScreenControl>())
            if (c->control == name) return true;
    return false;
}
bool hasButton(Engine& engine, const std::string& name) {
    for (Object* o : engine.objects())
        if (o->name == name && o->get<Button>()) return true;
    return false;
}
}  // namespace

// A name the game does not know raises LoadError, and something not showing at the moment logs a
// warning, so a script goes on when the player's action would simply have had no effect.
void InputScript::apply(Engine& engine, const InputEvent& e) const {
    const std::string where = file_ + ":" + std::to_string(e.line) + ": ";
    try {
        switch (e.verb) {
            case InputEvent::Verb::Call: callOperation(engine, e.target, e.args); break;
            // parse() stores exactly one value for a set line, which is what makes front() valid
            // here.
            case InputEvent::Verb::Set: writePath(engine, e.target, e.args.front()); break;
            case InputEvent::Verb::Key:
                // As in the window: Escape while typing cancels the field's dialog instead.
                if (e.target == "escape" && e.down && UiInput::key(engine, "escape")) break;
                engine.module<Input>().setKey(e.target, e.down);
                break;
            case InputEvent::Verb::Press:
                // A finger on a control that is not showing (the lose screen is up) presses nothing.
                if (!UiInput::pressControl(engine, e.target)) {
                    if (!hasControl(engine, e.target)) throw LoadError("no on-screen control '" + e.target + "'");
                    log::warn(where + "the on-screen control '" + e.target + "' is not showing; nothing pressed");
                }
                break;
            // Unlike a press, a release neither warns nor fails here when the control is unknown
            // or not held.
            case InputEvent::Verb::Release: UiInput::releaseControl(engine, e.target); break;
            case InputEvent::Verb::Click:
                if (!UiInput::clickButton(engine, e.target)) {
                    if (!hasButton(engine, e.target)) throw LoadError("no button '" + e.target + "'");
                    log::warn(where + "the button '" + e.target + "' is not showing; nothing clicked");
                }
                break;
            case InputEvent::Verb::Window: engine.appEvent(*windowEvent(e.target)); break;
            case InputEvent::Verb::Type:
                if (!UiInput::typeText(engine, e.text)) log::warn(where + "no text field has the focus for '" + e.text + "'");
                break;
        }
    } catch (const LoadError& error) {
        // Keeps the type, so callers still see a bad line, and puts the file and line in front of
        // the message.
        throw LoadError(where + error.what());
    } catch (const std::exception& error) {
        // The game failed while doing what the line asked: a runtime failure, not a bad line.
        throw AppError(1, where + error.what());
    }
}

}  // namespace vs
