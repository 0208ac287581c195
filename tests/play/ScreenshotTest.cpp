// The gameplay scene as a tall phone (1080x2340) shows it: a 9:16 picture between black bands,
// and the HUD inside the picture. Frames come from the built `vaultspire run --screenshot`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/play/Picture.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1080, kHeight = 2340;
// 9:16 at 1080 wide is 1920 tall: 210 rows of black above and below.
constexpr int kBand = (kHeight - kWidth * 16 / 9) / 2;

using vs::test::quoted;

using vs::play::changedBetween;
using vs::play::Picture;
using vs::play::PixelBox;

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vs_shot_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        // A player who has seen the tutorial: START goes straight to the HUD.
        std::ofstream(dir_ / "data" / "settings.json") << R"({"tutorialShown": 1})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Frame 20 of a run that presses START, with these extra input lines; the picture it wrote.
    Picture shot(const std::string& name, const std::string& extraInput = "") {
        std::ofstream(dir_ / (name + ".txt"), std::ios::binary) << "0 click StartButton\n" << extraInput;
        std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) +
                          " run --data-dir data --seed 5 --frames 21 --size 1080x2340 --input " + name +
                          ".txt --screenshot " + name + ".png --screenshot-frame 20 >/dev/null 2>" + name + ".err";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        Picture p(dir_ / (name + ".png"));
        EXPECT_TRUE(p.ok()) << IMG_GetError();
        if (p.ok()) {
            EXPECT_EQ(p.width(), kWidth);
            EXPECT_EQ(p.height(), kHeight);
        }
        return p;
    }

    fs::path dir_;
};

TEST_F(ScreenshotTest, ThePictureSitsBetweenBlackBands) {
    Picture p = shot("play");
    ASSERT_TRUE(p.ok());
    int top = 0;
    while (top < kHeight && p.rowBlack(top)) ++top;
    int bottom = 0;
    while (bottom < kHeight && p.rowBlack(kHeight - 1 - bottom)) ++bottom;
    EXPECT_NEAR(top, kBand, 1) << "black rows at the top";
    EXPECT_NEAR(bottom, kBand, 1) << "black rows at the bottom";
    for (int y = top; y < kHeight - bottom; y += 97) EXPECT_FALSE(p.rowBlack(y)) << "row " << y << " is in the picture";
}

TEST_F(ScreenshotTest, TheHudLiesInsideThePicture) {
    Picture play = shot("play");
    Picture noControls = shot("no_controls", "1 set LeftControl.active=false\n1 set RightControl.active=false\n");
    Picture noHeight = shot("no_height", "1 set Height.active=false\n");
    ASSERT_TRUE(play.ok() && noControls.ok() && noHeight.ok());

    PixelBox controls = changedBetween(play, noControls);
    ASSERT_TRUE(controls.any()) << "the controls are drawn";
    EXPECT_GE(controls.top, kBand + kWidth * 16 / 9 * 3 / 4) << "in the picture's bottom quarter";
    EXPECT_LT(controls.bottom, kHeight - kBand) << "above the bottom band";
    EXPECT_LT(controls.left, kWidth / 4) << "one control at the left edge";
    EXPECT_GT(controls.right, kWidth * 3 / 4) << "one at the right edge";
    for (int x = kWidth / 2 - 60; x < kWidth / 2 + 60; ++x)
        for (int y = controls.top; y <= controls.bottom; ++y)
            ASSERT_FALSE(play.differs(noControls, x, y)) << "the middle, where the knight stands, stays clear";

    PixelBox height = changedBetween(play, noHeight);
    ASSERT_TRUE(height.any()) << "the height is drawn";
    EXPECT_GE(height.top, kBand) << "below the top band";
    EXPECT_LT(height.bottom, kBand + 300) << "at the top of the picture";
    EXPECT_LT(height.right, kWidth / 2) << "on the left";
}

}  // namespace
