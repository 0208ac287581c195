// The test programs' own rule: an "error:" log line a test did not expect fails that test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"

namespace {

// Run only by the test below, in a child copy of this program.
TEST(ErrorLines, DISABLED_Unexpected) { vs::log::error("a reference to a missing component was followed"); }
TEST(ErrorLines, DISABLED_Expected) {
    vs::test::LogCapture log;
    vs::log::error("a reference to a missing component was followed");
    EXPECT_TRUE(log.contains("missing component"));
}
TEST(ErrorLines, DISABLED_Warning) { vs::log::warn("a shop sign without a door"); }

int runChild(const std::string& test) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command =
        "'" + self + "' --gtest_also_run_disabled_tests --gtest_filter=ErrorLines.DISABLED_" + test + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

TEST(ErrorLines, FailATestUnlessCapturedAndLeaveWarningsAlone) {
    EXPECT_NE(runChild("Unexpected"), 0);
    EXPECT_EQ(runChild("Expected"), 0);
    EXPECT_EQ(runChild("Warning"), 0);
}

}  // namespace
