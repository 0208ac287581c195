#include "engine/core/Settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vs {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

enum class FileState { Missing, Damaged, Good };

struct FileRead {
    FileState state = FileState::Missing;
    json values;
    std::string problem;  // why a damaged file was rejected
};

FileRead readSettingsFile(const fs::path& path) {
    FileRead read;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return read;
    read.state = FileState::Damaged;
    if (ec) {
        read.problem = "cannot be checked: " + ec.message();
        return read;
    }
    if (status.type() != fs::file_type::regular) {
        read.problem = "not a regular file";
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        read.problem = "cannot be read";
        return read;
    }
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        read.problem = "empty";
        return read;
    }
    json parsed = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        read.problem = "not valid JSON, perhaps cut short";
        return read;
    }
    if (!parsed.is_object()) {
        read.problem = "not a JSON object";
        return read;
    }
    read.state = FileState::Good;
    read.values = std::move(parsed);
    return read;
}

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
std::string quoted(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// What an unreadable value is, for the warning; empty when it reads fine.
std::string unusableKind(const json& value) {
    if (value.is_string() || asInt(value)) return {};
    if (value.is_number_float()) return "a fractional or huge number";
    if (value.is_number()) return "an integer too large";
    return std::string("a value of type ") + value.type_name();
}

#ifdef _WIN32
std::FILE* openForWriting(const fs::path& path) { return _wfopen(path.c_str(), L"wb"); }
bool syncToDisk(std::FILE* f) { return _commit(_fileno(f)) == 0; }
void syncDirectory(const fs::path&) {}
#else
std::FILE* openForWriting(const fs::path& path) { return std::fopen(path.c_str(), "wb"); }
bool syncToDisk(std::FILE* f) { return fsync(fileno(f)) == 0; }
// Best effort: makes the renames themselves survive a power cut.
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}
#endif

std::string errnoText() { return std::error_code(errno, std::generic_category()).message(); }

// Writes the bytes and forces them to disk; returns what went wrong, or empty on success.
std::string writeDurably(const fs::path& path, const std::string& bytes) {
    std::FILE* f = openForWriting(path);
    if (!f) return "cannot open " + path.string() + ": " + errnoText();
    std::string problem;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0)
        problem = "cannot write " + path.string() + ": " + errnoText();
    else if (!syncToDisk(f))
        problem = "cannot flush " + path.string() + " to disk: " + errnoText();
    if (std::fclose(f) != 0 && problem.empty()) problem = "cannot close " + path.string() + ": " + errnoText();
    return problem;
}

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
    if (main.state == FileState::Good) {
        values_ = std::move(main.values);
    } else {
        FileRead saved = readSettingsFile(backup);
        if (main.state == FileState::Damaged) {
            mainDamaged_ = true;
            damagedCopyPending_ = true;
            std::string text = "settings file " + file_.string() + " is damaged (" + main.problem + "); ";
            if (saved.state == FileState::Good)
                text += "using the backup " + backup.string();
            else if (saved.state == FileState::Missing)
                text += "there is no backup, so settings start empty";
            else
                text += "trying the backup " + backup.string();
            text += "; the damaged file will be kept as " + withSuffix(file_, ".damaged").string();
            log::warn(text);
        } else if (saved.state == FileState::Good) {
            log::warn("settings file " + file_.string() + " is missing; using the backup " + backup.string());
        }
        if (saved.state == FileState::Damaged)
            log::warn("settings backup " + backup.string() + " is damaged too (" + saved.problem +
                      "); settings start empty");
        if (saved.state == FileState::Good) values_ = std::move(saved.values);
    }
    const fs::path& source = main.state == FileState::Good ? file_ : backup;
    for (const auto& [key, value] : values_.items()) {
        const std::string kind = unusableKind(value);
        if (!kind.empty())
            log::warn("settings key " + quoted(key) + " in " + source.string() + " holds " + kind +
                      ", not an integer or string; it is kept but reads as the default");
    }
}

void Settings::save() {
    if (dir_.empty()) return;
    const fs::path tmp = withSuffix(file_, ".tmp");
    const auto fail = [this](const std::string& problem) {
        log::error("cannot save settings to " + file_.string() + ": " + problem);
    };
    try {
        const std::string bytes = values_.dump(2, ' ', false, json::error_handler_t::replace) + '\n';
        std::error_code ec;
        fs::create_directories(dir_, ec);
        if (ec) return fail("cannot create directory " + dir_.string() + ": " + ec.message());

        if (damagedCopyPending_) {
            const fs::path damaged = withSuffix(file_, ".damaged");
            if (fs::exists(file_, ec)) fs::copy_file(file_, damaged, fs::copy_options::overwrite_existing, ec);
            // Never overwrite the damaged bytes before they are safe elsewhere.
            if (ec) return fail("cannot keep the damaged file as " + damaged.string() + ": " + ec.message());
            damagedCopyPending_ = false;
        }

        if (std::string problem = writeDurably(tmp, bytes); !problem.empty()) {
            fs::remove(tmp, ec);
            return fail(problem);
        }
        // A damaged main file must not replace the last good backup.
        if (!mainDamaged_ && fs::exists(file_, ec)) {
            const fs::path backup = withSuffix(file_, ".bak");
            fs::rename(file_, backup, ec);
            if (ec) {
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
        mainDamaged_ = false;
        syncDirectory(dir_);
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("unexpected failure");
    }
}

const json* Settings::find(std::string_view key) const {
    const auto it = values_.find(std::string(key));
    return it == values_.end() ? nullptr : &*it;
}

bool Settings::has(std::string_view key) const { return find(key) != nullptr; }

int Settings::getInt(std::string_view key, int fallback) const { return tryInt(key).value_or(fallback); }

std::optional<int> Settings::tryInt(std::string_view key) const {
    const json* value = find(key);
    return value ? asInt(*value) : std::nullopt;
}

std::string Settings::getString(std::string_view key, std::string fallback) const {
    const json* value = find(key);
    return value && value->is_string() ? value->get_ref<const std::string&>() : fallback;
}

void Settings::setInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    save();
}

void Settings::setString(std::string_view key, std::string value) {
    values_[std::string(key)] = std::move(value);
    save();
}

const fs::path& Settings::file() const { return file_; }

}  // namespace vs
