#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vs {

// The player's lasting settings (high score, name, options) as integers or strings in
// <dir>/settings.json. Every change is written through at once, atomically, keeping the
// previous good file as settings.json.bak; damaged files are reported, never fatal.
class Settings {
public:
    explicit Settings(std::filesystem::path dir);  // empty path: kept in memory only, never written
    bool has(std::string_view key) const;
    int getInt(std::string_view key, int fallback = 0) const;                      // absent or not an integer -> fallback
    std::string getString(std::string_view key, std::string fallback = {}) const;  // absent or not a string -> fallback
    std::optional<int> tryInt(std::string_view key) const;                         // nullopt when absent or not an integer
    // The greatest integer that the file or its backup held for the key at load, or the value
    // set since: for a best score, which a damaged copy must never lower.
    int highestInt(std::string_view key, int fallback = 0) const;
    void setInt(std::string_view key, int value);             // written through at once
    void setString(std::string_view key, std::string value);  // written through at once
    const std::filesystem::path& file() const;
    const nlohmann::json& values() const { return values_; }  // key -> integer or string

private:
    void load();
    void save();
    std::string serialise() const;
    const nlohmann::json* find(std::string_view key) const;

    std::filesystem::path dir_;
    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    nlohmann::json backupValues_ = nlohmann::json::object();  // the backup as read at load
    // The main file on disk is damaged: it must not become the backup.
    bool mainDamaged_ = false;
    // Its bytes still have to be copied to settings.json.damaged before they are replaced.
    bool damagedCopyPending_ = false;
    bool saveFailureTold_ = false;  // the last save failed and said so: the next ones stay quiet
    bool notAFileTold_ = false;     // a folder or pipe stands where the file goes, and that was said
};

}  // namespace vs
