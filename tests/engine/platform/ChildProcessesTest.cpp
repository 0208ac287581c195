// Programs the game starts: each one's exit code is heard, whatever else the game has started.
#include "engine/platform/ChildProcesses.h"

#include <gtest/gtest.h>

#include "engine/platform/LaunchSelf.h"
#include "tests/support/Settle.h"

using namespace std::chrono_literals;

namespace {

int exitCodeOf(vs::ChildProcesses& children, const std::vector<std::string>& argv) {
    int code = -100;
    EXPECT_TRUE(children.spawn(
        argv, {}, [&](int c) { code = c; }, 10));
    EXPECT_TRUE(vs::test::settleUntil([&] { return children.running() == 0; }, 10s, [&] { children.frame(); }));
    return code;
}

TEST(ChildProcesses, ExitCodesAreHeardAfterAnotherCopyOfThisProgramWasStarted) {
    // The copy (this test program, running no test) is started the way a replay window's RACE IT
    // starts a climb: it must not leave this program deaf to its other children.
    ASSERT_TRUE(vs::spawnSelf({"--gtest_filter=NoTestHasThisName"}));
    vs::ChildProcesses children;
    EXPECT_EQ(exitCodeOf(children, {"sh", "-c", "exit 4"}), 4);
    EXPECT_EQ(exitCodeOf(children, {"sh", "-c", "kill -TERM $$"}), 128 + 15);
}

}  // namespace
