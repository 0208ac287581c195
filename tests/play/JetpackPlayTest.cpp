// The jetpack mode as a player reaches it: from the tower's start menu, by touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/play/PlayRun.h"

namespace {

using JetpackPlayTest = vs::play::PlayRun;
using nlohmann::json;

TEST_F(JetpackPlayTest, ChosenFromTheMenuTheUpControlFliesTheKnightUpTheShaft) {
    std::vector<json> trace = play(
        "0 click JetpackButton\n"
        "2 click StartButton\n"
        "3 click NextButton\n"
        "4 click PlayButton\n"
        "10 press up\n"
        "10 press left\n"
        "40 release left\n"
        "190 release up\n",
        240, {"Knight.position", "World.Scoring.maxHeight"}, "--scene gameplay");
    // The tower has no up control: "press up" would stop the run there had the mode not changed.
    EXPECT_LT(trace[40]["Knight.position"][0].get<float>(), -0.5f) << "steered left";
    EXPECT_GT(trace[190]["Knight.position"][1].get<float>(), 12.0f) << "three seconds of thrust";
    EXPECT_GE(trace[239]["World.Scoring.maxHeight"].get<int>(), 12);
}

}  // namespace
