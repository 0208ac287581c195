/*
 * Saves integers and strings through vs::Settings into a folder, loads them again, and compares
 * the values, the bytes on disk and the log lines. A test plants bytes itself or lets one Settings
 * save them; a second Settings on the same folder then plays the next launch. Beside settings.json
 * stand .bak, the previous good state, and .damaged, a copy of bytes that could not be fully read.
 * What is logged counts as behaviour too, so the shared lines_ is cleared just before a step whose
 * lines are counted.
 */
#include "engine/core/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line breaks as given, and the stream closes on return, so the bytes are on
// disk before a Settings opens the file.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, not as a failure.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// += works on a copy and glues the suffix to the file name, giving settings.json.bak; the /
// operator would make a path below the file instead.
fs::path backupOf(const vs::Settings& s) { return fs::path(s.file()) += ".bak"; }
fs::path damagedOf(const vs::Settings& s) { return fs::path(s.file()) += ".damaged"; }

// Each test gets its own directory and hears every log line.
class SettingsTest : public ::testing::Test {
protected:
    // rfind with position 0 matches at the start of the line alone, so a "warning: " further in
    // does not count.
    int countLines(const std::string& prefix) const {
        int n = 0;
        for (const auto& line : lines_) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    // A folder of its own holding BYTES as the settings file, beside a backup whose best is 400.
    fs::path damagedBesideBackup(const char* name, const std::string& bytes) {
        // NAME must differ from case to case within a test, or files kept by an earlier case would
        // still lie there. The log is emptied last, so the caller counts just what its own load
        // and saves say.
        const fs::path dir = dir_ / name;
        fs::create_directories(dir);
        writeBytes(dir / "settings.json.bak", "{\"meters\": 400}");
        writeBytes(dir / "settings.json", bytes);
        lines_.clear();
        return dir;
    }

    vs::test::TempDir dir_{"settings"};
    vs::test::LogCapture log_;
    // Refers into log_, so it must stay declared after it.
    std::vector<std::string>& lines_ = log_.lines;
};

// Each set saves at once. The first writes meters alone; the second moves that file to .bak and
// writes both keys, so the backup is one save behind. Keys come out sorted, knight before meters,
// although meters was set first.
TEST_F(SettingsTest, WritesSortedPrettyFileAndKeepsThePreviousOneAsBackup) {
    vs::Settings settings(dir_);
    EXPECT_TRUE(lines_.empty()) << "a first run has no file and nothing to report";
    EXPECT_EQ(settings.file(), dir_ / "settings.json");

    settings.setInt("meters", 1);
    settings.setString("knight", "Ada");
    EXPECT_EQ(readBytes(settings.file()), "{\n  \"knight\": \"Ada\",\n  \"meters\": 1\n}\n");
    EXPECT_EQ(readBytes(backupOf(settings)), "{\n  \"meters\": 1\n}\n");
    EXPECT_FALSE(fs::exists(fs::path(settings.file()) += ".tmp"));
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsTest, SurvivesARestart) {
    // Quotes, a backslash, a line break and four-byte characters all need right escaping or
    // passing through; the padding makes the name 1000 bytes long.
    std::string oddName = "Sir \"Quote\" O'Brien / back\\slash \n 🗡️🏰 ";
    oddName.resize(1000, 'x');
    // A \x escape takes in every hex digit that follows. It ends here because "i" is none; a
    // letter from a to f in its place would be swallowed.
    const std::string brokenUtf8 = "Kn\xFFight";
    {
        // None of the three folders exists, so the first save has to make them.
        vs::Settings settings(dir_ / "not" / "yet" / "made");
        settings.setInt("meters", 1234);
        settings.setInt("lowest", -7);
        settings.setString("name", oddName);
        settings.setString("motto", brokenUtf8);
        EXPECT_EQ(settings.getString("motto"), brokenUtf8) << "memory keeps the bytes as given";
    }
    vs::Settings restarted(dir_ / "not" / "yet" / "made");
    EXPECT_EQ(restarted.getInt("meters"), 1234);
    EXPECT_EQ(restarted.getInt("lowest"), -7);
    EXPECT_EQ(restarted.getString("name"), oddName);
    EXPECT_EQ(restarted.getString("motto"), "Kn\xEF\xBF\xBDight") << "the broken byte becomes U+FFFD on disk";
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsTest, DamagedFileFallsBackToTheLastGoodBackup) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An array and a bare number are valid JSON but hold no keys, so they count as damage like the
    // cut-off texts. So do the empty and the blank file, which must not pass for a first run.
    const std::vector<Case> cases = {
        {"garbage", "the knight fell"},
        {"truncated", "{\n  \"meters\": 25"},
        {"half_written_string", "{\"meters\": 250, \"name\": \"Ar"},
        {"array", "[250]"},
        {"bare_number", "250"},
        {"empty", ""},
        {"blank", " \n\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = dir_ / c.name;
        {
            vs::Settings settings(dir);
            // Two saves leave 250 in the file and 120 in the backup, so a 120 read after the
            // damage can have come from the backup alone.
            settings.setInt("meters", 120);
            settings.setInt("meters", 250);
        }
        const fs::path file = dir / "settings.json";
        writeBytes(file, c.bytes);
        const std::string goodBackup = readBytes(dir / "settings.json.bak");
        lines_.clear();

        vs::Settings settings(dir);
        EXPECT_EQ(settings.getInt("meters"), 120);
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_EQ(countLines("warning: "), 1);
        EXPECT_NE(lines_[0].find(file.string()), std::string::npos) << lines_[0];
        EXPECT_NE(lines_[0].find("backup"), std::string::npos) << lines_[0];

        // An ordinary save would turn the current file into the backup. After a damaged load the
        // bad bytes go to .damaged instead, and the 120 in .bak lives on should this save fail
        // too.
        settings.setInt("meters", 300);
        EXPECT_EQ(readBytes(dir / "settings.json.bak"), goodBackup) << "the damaged file must not become the backup";
        EXPECT_EQ(readBytes(dir / "settings.json.damaged"), c.bytes);
        lines_.clear();
        // One more launch: the save has mended the file, so 300 is read without a warning.
        EXPECT_EQ(vs::Settings(dir).getInt("meters"), 300);
        EXPECT_TRUE(lines_.empty());
    }
}

TEST_F(SettingsTest, MissingFileWithBackupUsesTheBackup) {
    vs::Settings settings(dir_);
    settings.setInt("meters", 250);
    // A crash between the two renames: the old file is already the backup, the new one never landed.
    fs::rename(settings.file(), backupOf(settings));
    // The cut-off new file must not be read as settings: the 250 comes from the backup.
    writeBytes(fs::path(settings.file()) += ".tmp", "{\"met");

    vs::Settings restarted(dir_);
    EXPECT_EQ(restarted.getInt("meters"), 250);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(countLines("warning: "), 1);
    EXPECT_NE(lines_[0].find(restarted.file().string()), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[0].find("backup"), std::string::npos) << lines_[0];

    // There is no settings.json to move aside, so this save leaves the backup alone: 300 goes into
    // the file and 250 stays in .bak.
    restarted.setInt("meters", 300);
    EXPECT_EQ(vs::Settings(dir_).getInt("meters"), 300);
    EXPECT_EQ(nlohmann::json::parse(readBytes(backupOf(restarted)))["meters"], 250);
}

TEST_F(SettingsTest, BothFilesDamagedStartsEmptyAndKeepsTheDamagedBytes) {
    const std::string mainBytes = "{\"meters\": 9000, \"na";
    const std::string backupBytes = "not json at all";
    writeBytes(dir_ / "settings.json", mainBytes);
    writeBytes(dir_ / "settings.json.bak", backupBytes);

    // With nothing readable in either file the load starts with no keys, and getInt without a
    // fallback gives 0. One warning names each file, the main one first.
    vs::Settings settings(dir_);
    EXPECT_FALSE(settings.has("meters"));
    EXPECT_EQ(settings.getInt("meters"), 0);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(countLines("warning: "), 2);
    EXPECT_NE(lines_[0].find(settings.file().string()), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[1].find(backupOf(settings).string()), std::string::npos) << lines_[1];
    EXPECT_FALSE(fs::exists(damagedOf(settings))) << "nothing is copied until something is written";

    // The first save copies the main file's bytes to .damaged before it replaces them, and does
    // not touch the damaged backup.
    settings.setInt("meters", 10);
    EXPECT_EQ(readBytes(damagedOf(settings)), mainBytes);
    EXPECT_EQ(readBytes(backupOf(settings)), backupBytes);
    EXPECT_EQ(vs::Settings(dir_).getInt("meters"), 10);
    EXPECT_EQ(countLines("error: "), 0);
}

TEST_F(SettingsTest, DamagedBytesAreNeverOverwrittenBeforeTheyAreKept) {
    const std::string mainBytes = "{\"meters\": 9000, \"na";
    writeBytes(dir_ / "settings.json", mainBytes);
    fs::create_directories(dir_ / "settings.json.damaged");  // the copy cannot land here

    // Since the copy to .damaged fails, the save must give up before it replaces settings.json,
    // the one place that still holds those bytes. The new value then lives in memory, with one
    // error to say so.
    vs::Settings settings(dir_);
    settings.setInt("meters", 10);
    EXPECT_EQ(countLines("error: "), 1);
    EXPECT_EQ(readBytes(settings.file()), mainBytes);
    EXPECT_EQ(settings.getInt("meters"), 10);
}

// An integer is whatever has no fraction and fits an int: 37.0 reads as 37, while 2.5 and
// 10000000000 give the fallback. A value of the other supported type, such as title read as an
// integer, gives the fallback too, but without a warning.
TEST_F(SettingsTest, AbsentAndWrongTypedKeysReadAsTheFallback) {
    writeBytes(dir_ / "settings.json",
               R"({"meters": 37.0, "ratio": 2.5, "trail": [1, 2], "ghost": null, "huge": 10000000000,
                   "shots": 5, "depth": -3, "title": "Sir", "gear": {"gun": 1}})");
    vs::Settings settings(dir_);

    struct Row {
        const char* key;
        std::optional<int> asInt;
        const char* asString;
    };
    const std::vector<Row> rows = {
        {"absent", std::nullopt, "fb"},
        {"meters", 37, "fb"},
        {"ratio", std::nullopt, "fb"},
        {"trail", std::nullopt, "fb"},
        {"ghost", std::nullopt, "fb"},
        {"huge", std::nullopt, "fb"},
        {"shots", 5, "fb"},
        {"depth", -3, "fb"},
        {"title", std::nullopt, "Sir"},
        {"gear", std::nullopt, "fb"},
    };
    // The three reads of a key must agree: for ratio, tryInt gives nothing, getInt the -1 passed
    // in, and getString "fb".
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(settings.tryInt(row.key), row.asInt);
        EXPECT_EQ(settings.getInt(row.key, -1), row.asInt.value_or(-1));
        EXPECT_EQ(settings.getString(row.key, "fb"), row.asString);
    }
    EXPECT_FALSE(settings.has("absent"));
    // has() asks whether the key is there, not whether it can be read, so a null counts.
    EXPECT_TRUE(settings.has("ghost"));

    // These values are neither int nor string. Each is reported once, however often it is read:
    // the rows above ask for every key three times.
    const std::vector<std::string> reported = {"ratio", "trail", "ghost", "huge", "gear"};
    EXPECT_EQ(countLines("warning: "), static_cast<int>(reported.size()));
    EXPECT_EQ(lines_.size(), reported.size());
    for (const std::string& key : reported) {
        int mentions = 0;
        // The quotes belong to the search, so a key does not match as part of a longer word.
        for (const auto& line : lines_) mentions += line.find('"' + key + '"') != std::string::npos ? 1 : 0;
        EXPECT_EQ(mentions, 1) << key;
    }

    // Changing one key rewrites the whole file, so values this class cannot hand out must still be
    // carried over, or the save would wipe them.
    settings.setInt("shots", 6);
    const auto onDisk = nlohmann::json::parse(readBytes(settings.file()));
    EXPECT_EQ(onDisk["ratio"], 2.5);
    EXPECT_EQ(onDisk["trail"], nlohmann::json({1, 2}));
    EXPECT_TRUE(onDisk["ghost"].is_null());
    EXPECT_EQ(onDisk["huge"], 10000000000LL);
    EXPECT_EQ(onDisk["gear"]["gun"], 1);
}

TEST_F(SettingsTest, UnwritablePlaceLogsOneErrorAndKeepsTheValue) {
    writeBytes(dir_ / "blocker", "a file where a directory should be");
    // One place is a plain file itself, the other a folder below it; neither can hold
    // settings.json.
    const std::vector<fs::path> places = {dir_ / "blocker", dir_ / "blocker" / "saves"};
    for (const fs::path& place : places) {
        SCOPED_TRACE(place.string());
        lines_.clear();
        // The optional lets the constructor run inside EXPECT_NO_THROW while the object lives on
        // for the checks after it.
        std::optional<vs::Settings> settings;
        EXPECT_NO_THROW(settings.emplace(place));
        EXPECT_NO_THROW(settings->setInt("meters", 42));
        EXPECT_NO_THROW(settings->setInt("meters", 43));  // every change saves: it is told once
        EXPECT_EQ(settings->getInt("meters"), 43);
        // Errors alone are counted, so the load may log other lines as well.
        ASSERT_EQ(countLines("error: "), 1);
        for (const auto& line : lines_) {
            if (line.rfind("error: ", 0) == 0) {
                EXPECT_NE(line.find(settings->file().string()), std::string::npos) << line;
            }
        }
    }
}

// A folder or a pipe where settings.json goes cannot be replaced (nor read: a pipe would block).
// Every save of the session then keeps the values in the backup, said once, and the next launch
// reads the best from there.
TEST_F(SettingsTest, AFolderOrAPipeInTheFilesPlaceLeavesTheBestInTheBackup) {
    for (const char* kind : {"folder", "pipe"}) {
        SCOPED_TRACE(kind);
        const fs::path dir = dir_ / kind;
        fs::create_directories(dir);
        if (std::string(kind) == "folder")
            fs::create_directories(dir / "settings.json");
        else
            ASSERT_EQ(mkfifo((dir / "settings.json").c_str(), 0600), 0);
        lines_.clear();
        {
            vs::Settings settings(dir);
            // Three saves, each of which has to end up in the backup: it holds 58 afterwards, not
            // the 30 of the first, and the warning is not repeated.
            for (int best : {30, 57, 58}) settings.setInt("meters", best);
            EXPECT_EQ(countLines("warning: "), 1) << "said once, not at each save";
            EXPECT_EQ(countLines("error: "), 0);
        }
        EXPECT_EQ(nlohmann::json::parse(readBytes(dir / "settings.json.bak"))["meters"], 58);
        lines_.clear();
        vs::Settings next(dir);
        EXPECT_EQ(next.highestInt("meters"), 58);
        // A save in the second session must add no warning to the one from its load, so the count
        // below stays at 1.
        next.setInt("tutorialShown", 1);
        EXPECT_EQ(countLines("warning: "), 1) << "the load says where its values come from, once";
        EXPECT_TRUE(fs::exists(dir / "settings.json")) << "what stands there is left alone";
    }
}

TEST_F(SettingsTest, EmptyPathKeepsValuesInMemoryOnly) {
    // Braces are needed: with parentheses the line would declare a function taking a function that
    // returns a path. The empty path means there is no file, so setting values neither saves nor
    // logs.
    vs::Settings settings{fs::path()};
    settings.setInt("meters", 5);
    settings.setString("name", "Ada");
    EXPECT_EQ(settings.getInt("meters"), 5);
    EXPECT_EQ(settings.getString("name"), "Ada");
    EXPECT_TRUE(settings.file().empty());
    EXPECT_TRUE(lines_.empty());
}

}  // namespace

namespace {
// Wraps INNER in DEPTH arrays: nested(2, "1") is "[[1]]", which makes 2 * depth bytes around
// INNER.
std::string nested(int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}
}  // namespace

TEST_F(SettingsTest, DeepValuesAreDroppedAndOversizedFilesRefusedWithoutGrowingAnything) {
    struct Case {
        const char* name;
        std::string bytes;
        int meters;  // what the best reads afterwards: the file's own, or the backup's 400
    };
    // Depth costs the one value: a name 100000 deep makes a file of about 200 KB whose meters
    // still read 500. When meters itself is too deep, at 40 levels, the backup's 400 stands in.
    // Size costs the whole file: past two megabytes not even the plain 500 is used.
    const std::vector<Case> cases = {
        {"name_100000_deep", "{\"meters\": 500, \"name\": " + nested(100000, "\"Ada\"") + "}", 500},
        {"name_20000_deep", "{\"meters\": 500, \"name\": " + nested(20000, "1") + "}", 500},
        {"meters_deep", "{\"name\": \"Ada\", \"meters\": " + nested(40, "500") + "}", 400},
        {"two_megabytes", "{\"meters\": 500, \"name\": \"" + std::string(2 << 20, 'x') + "\"}", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = damagedBesideBackup(c.name, c.bytes);

        vs::Settings settings(dir);
        EXPECT_EQ(settings.getInt("meters"), c.meters);
        EXPECT_EQ(settings.highestInt("meters"), c.meters);
        EXPECT_EQ(countLines("warning: "), 1);
        // The save writes back the values that were kept, without the dropped one, which is why
        // the file stays under 200 bytes. As the load met damage, the backup must remain the
        // planted one.
        settings.setInt("shots", 1);
        EXPECT_EQ(readBytes(damagedOf(settings)), c.bytes) << "the refused bytes are kept aside";
        EXPECT_LT(fs::file_size(settings.file()), 200u) << "a save never grows what it read";
        EXPECT_EQ(readBytes(backupOf(settings)), "{\"meters\": 400}");
        lines_.clear();
        EXPECT_EQ(vs::Settings(dir).getInt("meters"), c.meters);
        EXPECT_TRUE(lines_.empty());
    }
}

TEST_F(SettingsTest, SavedFileIsNoLargerThanTheValuesItHolds) {
    // Nested values within the limit are kept, written compactly (indentation per level would grow them).
    const std::string bytes = "{\"gear\":" + nested(16, "1") + ",\"meters\":7}";
    writeBytes(dir_ / "settings.json", bytes);
    vs::Settings settings(dir_);
    EXPECT_EQ(countLines("warning: "), 1) << "gear is not an integer or string";
    settings.setInt("meters", 8);
    EXPECT_LE(fs::file_size(settings.file()), bytes.size() + 16) << "one key a line adds a few bytes a key, never a level";
    EXPECT_EQ(nlohmann::json::parse(readBytes(settings.file()))["gear"], nlohmann::json::parse(nested(16, "1")));
}

TEST_F(SettingsTest, OneUnreadableValueCostsOnlyItselfAndTheBestNeverFalls) {
    struct Case {
        const char* name;
        std::string bytes;
        int meters;
        const char* name_;
    };
    const std::vector<Case> cases = {
        {"minus_1e999_elsewhere", R"({"meters": 500, "ratio": -1e999, "name": "Ada"})", 500, "Ada"},
        {"lone_surrogate_elsewhere", R"({"meters": 500, "name": "\ud800"})", 500, ""},
        {"lone_surrogate_key", R"({"meters": 500, "\ud800": 1, "name": "Ada"})", 500, "Ada"},
        {"meters_unreadable", R"({"meters": 1e999, "name": "Ada"})", 400, "Ada"},
        {"older_than_backup", R"({"meters": 300, "name": "Ada"})", 400, "Ada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = damagedBesideBackup(c.name, c.bytes);

        vs::Settings settings(dir);
        EXPECT_EQ(settings.highestInt("meters"), c.meters);
        EXPECT_EQ(settings.getString("name"), c.name_);
        // The case name picks the expectation: a file merely older than its backup logs no warning
        // and leaves no .damaged copy after the save.
        const bool damaged = std::string(c.name) != "older_than_backup";
        EXPECT_EQ(countLines("warning: "), damaged ? 1 : 0);
        for (const auto& line : lines_) EXPECT_NE(line.find(settings.file().string()), std::string::npos) << line;
        settings.setString("name", "Bo");
        EXPECT_EQ(fs::exists(damagedOf(settings)), damaged);
        if (damaged) {
            EXPECT_EQ(readBytes(damagedOf(settings)), c.bytes);
        }
    }
}
