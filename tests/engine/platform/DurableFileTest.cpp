// Durable writes: a file is replaced whole or not at all, appends land after what is there, and
// every failure is one line, with nothing half-written left behind.
#include "engine/platform/DurableFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using vs::test::readFile;

namespace {

TEST(DurableFile, ReplacesWholeAppendsAfterAndFailsInOneLineLeavingNothingHalfWritten) {
    const vs::test::TempDir dir("durable");
    const fs::path file = dir / "best.json";
    // The temporary stream closes at the end of this statement, so the old bytes are in the file
    // before it is replaced.
    std::ofstream(file) << "old";
    // An empty string means success; anything else is the problem in words.
    EXPECT_EQ(vs::durable::replace(file, "{\"meters\": 57}"), "");
    EXPECT_EQ(readFile(file), "{\"meters\": 57}");
    EXPECT_FALSE(fs::exists(dir / "best.json.tmp"));

    // The first append creates the file.
    EXPECT_EQ(vs::durable::append(dir / "log.jsonl", "one\n"), "");
    EXPECT_EQ(vs::durable::append(dir / "log.jsonl", "two\n"), "");
    EXPECT_EQ(readFile(dir / "log.jsonl"), "one\ntwo\n");

    const struct {
        const char* what;
        fs::path target;
    } refused[] = {{"a folder in the way", dir / "folder"}, {"a missing folder", dir / "missing" / "x.json"}};
    // Also creates "folder", and gives it something inside, so that replacing it would lose data.
    // "missing" is never created.
    fs::create_directories(dir / "folder" / "inside");
    for (const auto& c : refused) {
        const std::string problem = vs::durable::replace(c.target, "bytes");
        EXPECT_FALSE(problem.empty()) << c.what;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        fs::path temp = c.target;
        // += adds to the name without a separator, giving "x.json.tmp" beside the target, the same
        // pattern as the temp checked above.
        temp += ".tmp";
        EXPECT_FALSE(fs::exists(temp)) << c.what << ": the temp is gone";
    }
    // A refused replace may not clear the way by deleting the folder.
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside")) << "what stood in the way is untouched";
}

}  // namespace
