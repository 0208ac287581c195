/*
 * Holds integer and string settings in memory and mirrors them to settings.json in one folder,
 * with the previous good file beside it as a backup. Loading splits the text into members and
 * parses each alone, so one bad value falls back to the backup or the default while the rest
 * survives. Each set call rewrites the whole file through a temporary file and renames. What
 * loading learns about damage is kept in flags that decide what the next save must put aside and
 * whether the old file may become the backup. With an empty folder path nothing is read or
 * written.
 */
#include "engine/core/Settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DurableFile.h"

namespace vs {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Settings are a few keys: anything larger or deeper is damage, and would cost memory and stack.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
// Compared with the splitter's count before the value is parsed: a plain number has depth 0, [[1]]
// has 2, and 16 is still accepted.
constexpr int kMaxValueDepth = 16;

// One member of the settings object, its value not yet read.
struct RawMember {
    // Key and value are views into the splitter's text, so that buffer must outlive them. The key
    // keeps its quotes and escapes until json::parse decodes it.
    std::string_view key;
    std::string_view value;
    int depth = 0;  // how deep the value's lists and objects nest
};

// Walks the text of one JSON object without reading its values, so that one unreadable value
// costs only itself. Returns nullopt when the text is not an object's shape (cut short, say).
class MemberSplitter {
public:
    explicit MemberSplitter(std::string_view text) : text_(text) {}

    // Checks the outer shape only: {"a": 1, "b": tru} gives two members, and the second fails
    // later when it is parsed alone. A trailing comma rejects the whole text, because another key
    // must follow it.
    std::optional<std::vector<RawMember>> split() {
        std::vector<RawMember> members;
        skipSpace();
        if (!take('{')) return std::nullopt;
        skipSpace();
        if (!take('}')) {
            while (true) {
                RawMember m;
                skipSpace();
                const size_t keyStart = pos_;
                if (!skipString()) return std::nullopt;
                m.key = text_.substr(keyStart, pos_ - keyStart);
                skipSpace();
                if (!take(':')) return std::nullopt;
                skipSpace();
                const size_t valueStart = pos_;
                if (!skipValue(m.depth)) return std::nullopt;
                m.value = text_.substr(valueStart, pos_ - valueStart);
                members.push_back(m);
                skipSpace();
                if (take(',')) continue;
                if (take('}')) break;
                return std::nullopt;
            }
        }
        skipSpace();
        // Anything but white space after the closing brace rejects the whole text.
        if (pos_ != text_.size()) return std::nullopt;
        return members;
    }

private:
    bool take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    bool skipString() {
        if (!take('"')) return false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            // Steps over the escaped character so that \" does not end the string. A backslash as
            // the last byte puts pos_ one past the end; the loop then stops and the false result
            // makes split() give up before using pos_ again.
            if (c == '\\') ++pos_;
        }
        return false;
    }
    // Lists and objects are matched with an explicit stack: any depth costs no recursion.
    bool skipValue(int& depth) {
        // Holds the closing brackets still owed, innermost last: for [{"a":1}] it grows to "]}",
        // giving depth 2, and is empty again at the end.
        std::string open;
        // The body runs once for a plain value, since nothing is open after it, and repeats for a
        // list or object until its own bracket closes.
        do {
            if (pos_ >= text_.size()) return false;
            const char c = text_[pos_];
            if (c == '"') {
                if (!skipString()) return false;
            } else if (c == '[' || c == '{') {
                open.push_back(c == '[' ? ']' : '}');
                depth = std::max(depth, static_cast<int>(open.size()));
                ++pos_;
            } else if (c == ']' || c == '}') {
                if (open.empty() || open.back() != c) return false;
                open.pop_back();
                ++pos_;
            } else if (c == ',' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                // Outside any bracket a separator means that the value is missing, as in {"a":,}.
                // Inside brackets separators are skipped in any order; json::parse judges them
                // later.
                if (open.empty()) return false;
                ++pos_;
            } else {
                const size_t start = pos_;
                // A bare word runs up to the next structural character, whether it is a number,
                // true or nonsense.
                while (pos_ < text_.size() && std::string_view("{}[],:\" \t\n\r").find(text_[pos_]) == std::string_view::npos)
                    ++pos_;
                if (pos_ == start) return false;
            }
        } while (!open.empty());
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// Good speaks of the object's shape only; single members of a Good file may still be listed as
// unreadable.
enum class FileState { Missing, Damaged, Good };

struct FileRead {
    FileState state = FileState::Missing;
    json values = json::object();
    std::string problem;    // why a damaged file was rejected
    bool notAFile = false;  // a folder or a pipe stands where the file goes: nothing to keep aside
    // Members that could not be read, with why; the rest of the file is used.
    std::vector<std::pair<std::string, std::string>> unreadable;
};

FileRead readSettingsFile(const fs::path& path) {
    FileRead read;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before ec, because a missing path can set ec as well, and a first run without a file
    // is not damage.
    if (status.type() == fs::file_type::not_found) return read;
    // Presumed from here on, so each early return only has to give its problem; the end of the
    // function alone turns it to Good.
    read.state = FileState::Damaged;
    if (ec) {
        read.problem = "cannot be checked: " + ec.message();
        return read;
    }
    if (status.type() != fs::file_type::regular) {
        read.problem = "not a regular file";
        read.notAFile = true;
        return read;
    }
    // A failed size query does not reject the file; the capped read below then decides.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxFileBytes) {
        read.problem = "larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in.is_open()) {
        // Read at most one byte past the cap: a file that grows while it is read is still bounded.
        bytes.resize(kMaxFileBytes + 1);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    // A file shorter than the buffer sets the eof and fail bits, so bad() is the test that singles
    // out a read error.
    if (!in.is_open() || in.bad()) {
        read.problem = "cannot be read";
        return read;
    }
    if (bytes.size() > kMaxFileBytes) {
        read.problem = "larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
        return read;
    }
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        read.problem = "empty";
        return read;
    }
    std::optional<std::vector<RawMember>> members = MemberSplitter(bytes).split();
    if (!members) {
        // The blank check above guarantees that a first character exists. A file holding [1] is
        // reported as not an object, and {"a":1 as perhaps cut short.
        const bool looksLikeObject = bytes[bytes.find_first_not_of(" \t\r\n")] == '{';
        read.problem = !looksLikeObject && json::accept(bytes) ? "not a JSON object" : "not valid JSON, perhaps cut short";
        return read;
    }
    for (const RawMember& m : *members) {
        json key = json::parse(m.key, nullptr, /*allow_exceptions=*/false);
        if (key.is_discarded()) {
            // The raw key text is shortened so that a huge broken key cannot flood the warning.
            read.unreadable.emplace_back(std::string(m.key.substr(0, 40)), "a key that cannot be read");
            continue;
        }
        std::string name = key.get<std::string>();
        if (m.depth > kMaxValueDepth) {
            read.unreadable.emplace_back(name,
                                         "lists or objects nested deeper than " + std::to_string(kMaxValueDepth) + " levels");
            continue;
        }
        json value = json::parse(m.value, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            read.unreadable.emplace_back(name, "a value that cannot be read (a number out of range or a broken escape?)");
            continue;
        }
        // Of a key that appears twice, the last readable value stays.
        read.values[name] = std::move(value);
    }
    read.state = FileState::Good;
    return read;
}

// Each number kind is range-checked before the cast: 3000000000 and 37.5 give nullopt. Unsigned
// goes first because is_number_integer is true for it too, and a value above the int64_t range
// would wrap, the largest one to -1, and pass the check.
std::optional<int> asInt(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
    } else if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
    } else if (value.is_number_float()) {
        // A hand-edited 37.0 still means 37.
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    return std::nullopt;
}

// One-line, quoted form of any key, even one holding newlines or broken UTF-8.
std::string quoted(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

// What an unreadable value is, for the warning; empty when it reads fine.
std::string unusableKind(const json& value) {
    // Whatever fits asInt has left by here, so a remaining float such as 2.5 or 1e300 is
    // fractional or huge, and a remaining integer lies outside the range of int.
    if (value.is_string() || asInt(value)) return {};
    if (value.is_number_float()) return "a fractional or huge number";
    if (value.is_number()) return "an integer too large";
    return std::string("a value of type ") + value.type_name();
}

// Appends to the whole name instead of replacing the extension: settings.json becomes
// settings.json.bak.
fs::path withSuffix(const fs::path& file, const char* suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

}  // namespace

Settings::Settings(fs::path dir) : dir_(std::move(dir)) {
    if (dir_.empty()) return;
    try {
        file_ = dir_ / "settings.json";
        load();
    } catch (const std::exception& e) {
        // Drops whatever an interrupted load had filled in, so the object starts empty and usable.
        values_ = json::object();
        log::error("cannot load settings from " + file_.string() + ": " + e.what());
    } catch (...) {
        values_ = json::object();
        log::error("cannot load settings from " + file_.string());
    }
}

void Settings::load() {
    const fs::path backup = withSuffix(file_, ".bak");
    FileRead main = readSettingsFile(file_);
    // Read even when the main file is good: no stored value falls below what a readable copy holds.
    FileRead saved = readSettingsFile(backup);
    if (main.state == FileState::Good) {
        values_ = std::move(main.values);
        const fs::path damaged = withSuffix(file_, ".damaged");
        for (const auto& [key, why] : main.unreadable) {
            // Its bytes would be lost with the next save: keep the file aside first.
            mainDamaged_ = true;
            // Makes the next save copy the file aside, while mainDamaged_ stops that save from
            // turning it into the backup.
            damagedCopyPending_ = true;
            std::string text = "settings key " + quoted(key) + " in " + file_.string() + " holds " + why + "; ";
            if (saved.state == FileState::Good && saved.values.contains(key)) {
                values_[key] = saved.values[key];
                text += "using its value from the backup " + backup.string();
            } else {
                text += "it reads as the default";
            }
            log::warn(text + "; the file will be kept as " + damaged.string());
        }
    } else {
        if (main.state == FileState::Damaged) {
            mainDamaged_ = true;
            damagedCopyPending_ = !main.notAFile;
            std::string text = "settings file " + file_.string() + " is damaged (" + main.problem + "); ";
            if (saved.state == FileState::Good)
                text += "using the backup " + backup.string();
            else if (saved.state == FileState::Missing)
                text += "there is no backup, so settings start empty";
            else
                text += "trying the backup " + backup.string();
            if (main.notAFile)
                text += "; saves go to the backup until it is moved away";
            else
                text += "; the damaged file will be kept as " + withSuffix(file_, ".damaged").string();
            // The warning below covers this case, so save() need not repeat it.
            notAFileTold_ = main.notAFile;
            log::warn(text);
        } else if (saved.state == FileState::Good) {
            log::warn("settings file " + file_.string() + " is missing; using the backup " + backup.string());
        }
        if (saved.state == FileState::Damaged)
            log::warn("settings backup " + backup.string() + " is damaged too (" + saved.problem + "); settings start empty");
        // Copied, not moved, because backupValues_ takes the same values just below.
        if (saved.state == FileState::Good) values_ = saved.values;
    }
    if (saved.state == FileState::Good) backupValues_ = std::move(saved.values);
    const fs::path& source = main.state == FileState::Good ? file_ : backup;
    // Unusable values only earn a warning; they stay in values_ and are written back by later
    // saves.
    for (const auto& [key, value] : values_.items()) {
        const std::string kind = unusableKind(value);
        if (!kind.empty())
            log::warn("settings key " + quoted(key) + " in " + source.string() + " holds " + kind +
                      ", not an integer or string; it is kept but reads as the default");
    }
}

// One key a line with its value written compactly: a saved file is never much larger than the
// values it holds, whatever their shape.
std::string Settings::serialise() const {
    std::string bytes = "{";
    bool first = true;
    for (const auto& [key, value] : values_.items()) {
        bytes += first ? "\n  " : ",\n  ";
        first = false;
        // Broken UTF-8 is replaced, since the default handler would throw and one bad string would
        // block each save.
        bytes += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
        bytes += ": ";
        bytes += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // An empty set becomes {} on one line; otherwise the closing brace gets a line of its own.
    bytes += first ? "}\n" : "\n}\n";
    return bytes;
}

// Failures are logged and not thrown, and the values in memory stay changed. The order of steps
// matters: keep damaged bytes aside, write the new file completely, move the old one to the
// backup, then move the new one into place.
void Settings::save() {
    if (dir_.empty()) return;
    // Lies in the same folder as the target, so the renames need not cross file systems.
    const fs::path tmp = withSuffix(file_, ".tmp");
    // Told once: a place that cannot take one save usually takes none, and every change saves.
    const auto fail = [this](const std::string& problem) {
        if (!saveFailureTold_) log::error("cannot save settings to " + file_.string() + ": " + problem);
        saveFailureTold_ = true;
    };
    try {
        const std::string bytes = serialise();
        std::error_code ec;
        fs::create_directories(dir_, ec);
        if (ec) return fail("cannot create directory " + dir_.string() + ": " + ec.message());

        // A folder or a pipe where the file goes cannot be replaced: the backup, which the next
        // load reads, keeps every value (the best height above all) until it is moved away.
        if (const fs::file_status main = fs::status(file_, ec); fs::exists(main) && !fs::is_regular_file(main)) {
            if (!notAFileTold_)
                log::warn("settings file " + file_.string() + " is not a regular file (a folder or a pipe?); saves go to " +
                          withSuffix(file_, ".bak").string() + " until it is moved away");
            notAFileTold_ = true;
            // The backup is replaced directly here, because load() turns to it when the main path
            // is not a regular file.
            if (std::string problem = durable::write(tmp, bytes); !problem.empty()) {
                fs::remove(tmp, ec);
                return fail(problem);
            }
            fs::rename(tmp, withSuffix(file_, ".bak"), ec);
            if (ec) {
                fs::remove(tmp, ec);
                return fail("cannot move " + tmp.string() + " into place: " + ec.message());
            }
            saveFailureTold_ = false;
            durable::syncFolder(dir_);
            return;
        }

        if (damagedCopyPending_) {
            const fs::path damaged = withSuffix(file_, ".damaged");
            // If the file has vanished since loading, ec stays clear and there is nothing to keep;
            // an error from either call reaches the check below.
            if (fs::exists(file_, ec)) fs::copy_file(file_, damaged, fs::copy_options::overwrite_existing, ec);
            // Never overwrite the damaged bytes before they are safe elsewhere.
            if (ec) return fail("cannot keep the damaged file as " + damaged.string() + ": " + ec.message());
            damagedCopyPending_ = false;
        }

        // Until this write succeeds, neither the main file nor the backup has been touched.
        if (std::string problem = durable::write(tmp, bytes); !problem.empty()) {
            fs::remove(tmp, ec);
            return fail(problem);
        }
        // A damaged main file must not replace the last good backup.
        if (!mainDamaged_ && fs::exists(file_, ec)) {
            const fs::path backup = withSuffix(file_, ".bak");
            // From here until the next rename no main file exists. A stop in between loses only
            // the newest change, as load() then uses the backup.
            fs::rename(file_, backup, ec);
            if (ec) {
                // Worded before the clean-up, because fs::remove stores its own result in ec.
                const std::string problem = "cannot move it to " + backup.string() + ": " + ec.message();
                fs::remove(tmp, ec);
                return fail(problem);
            }
        }
        fs::rename(tmp, file_, ec);
        if (ec) {
            const std::string problem = "cannot move " + tmp.string() + " into place: " + ec.message();
            fs::remove(tmp, ec);
            return fail(problem);
        }
        // The main file now holds freshly written values, so the next save may turn it into the
        // backup.
        mainDamaged_ = false;
        saveFailureTold_ = false;
        durable::syncFolder(dir_);
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("unexpected failure");
    }
}

// The pointer leads into values_, so do not hold it across a set call. Null means that the key is
// absent; a stored value of an unusable type is still found.
const json* Settings::find(std::string_view key) const {
    const auto it = values_.find(std::string(key));
    return it == values_.end() ? nullptr : &*it;
}

bool Settings::has(std::string_view key) const { return find(key) != nullptr; }

// The fallback serves both an absent key and a value that asInt refuses.
int Settings::getInt(std::string_view key, int fallback) const { return tryInt(key).value_or(fallback); }

// Takes the larger of the current value and the one the backup held at load: 40 now and 55 there
// gives 55. The fallback is not compared, so a stored 3 wins over a fallback of 10. Saves do not
// refresh backupValues_, so setting a lower value does not lower this result.
int Settings::highestInt(std::string_view key, int fallback) const {
    std::optional<int> best = tryInt(key);
    if (const auto it = backupValues_.find(std::string(key)); it != backupValues_.end())
        if (std::optional<int> saved = asInt(*it); saved && (!best || *saved > *best)) best = saved;
    return best.value_or(fallback);
}

std::optional<int> Settings::tryInt(std::string_view key) const {
    const json* value = find(key);
    return value ? asInt(*value) : std::nullopt;
}

std::string Settings::getString(std::string_view key, std::string fallback) const {
    const json* value = find(key);
    // Numbers are not turned into text: a key holding 7 returns the fallback.
    return value && value->is_string() ? value->get_ref<const std::string&>() : fallback;
}

void Settings::setInt(std::string_view key, int value) {
    // Memory changes first, so the new value can be read even when the save fails. Each call
    // writes the file, also when the value is the same.
    values_[std::string(key)] = value;
    save();
}

void Settings::setString(std::string_view key, std::string value) {
    values_[std::string(key)] = std::move(value);
    save();
}

const fs::path& Settings::file() const { return file_; }

}  // namespace vs
