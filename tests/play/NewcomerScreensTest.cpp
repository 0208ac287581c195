// What a newcomer sees, checked on the pixels that matter (not whole pictures, which any change of
// art would break): the HUD band that the tower never shows through, the shop boards inside the
// picture, and the tutorial's pictures moving while its words stay put. Frames come from the built `vaultspire run --screenshot`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/play/Picture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using vs::play::changedBetween;
using vs::play::Picture;
using vs::play::PixelBox;
using vs::test::quoted;

class NewcomerScreens : public ::testing::Test {
protected:
    // Frame `frame` of a run with this input, in a fresh data folder (tutorial seen or not).
    Picture shot(const std::string& name, const std::string& input, int frame, bool tutorialSeen = true,
                 const std::string& size = "1080x1920") {
        fs::create_directories(dir_ / name);
        // The picture fills the screen (no whole-number scaling), so pixels sit at the layout's own
        // 1080x1920 coordinates.
        std::ofstream(dir_ / name / "settings.json")
            << (tutorialSeen ? R"({"tutorialShown": 1, "pixelPerfect": 0})" : R"({"pixelPerfect": 0})");
        std::ofstream(dir_ / (name + ".txt"), std::ios::binary) << input;
        std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) + " run --data-dir " + name +
                          " --seed 5 --frames " + std::to_string(frame + 1) + " --size " + size + " --input " + name +
                          ".txt --screenshot " + name + ".png --screenshot-frame " + std::to_string(frame) + " >/dev/null 2>" +
                          name + ".err";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        Picture p(dir_ / (name + ".png"));
        EXPECT_TRUE(p.ok()) << IMG_GetError();
        return p;
    }

    vs::test::TempDir dir_{"newcomer"};
};

TEST_F(NewcomerScreens, TheHudBandIsOpaqueWhateverTheTowerBehindIt) {
    // Two climbs at very different heights: the band's bare part is the same colour in both.
    Picture low = shot("low", "0 click StartButton\n", 20);
    Picture high = shot("high", "0 click StartButton\n1 set Knight.position=2,40\n", 20);
    ASSERT_TRUE(low.ok() && high.ok());
    const int row = 1920 / 2 - 665;  // just above the band's lower edge, right of the gauge
    for (int x = 820; x < 1060; x += 7) {
        EXPECT_TRUE(low.is(x, row, 0x0d, 0x0b, 0x1c)) << "x " << x;
        EXPECT_TRUE(high.is(x, row, 0x0d, 0x0b, 0x1c)) << "x " << x;
    }
}

TEST_F(NewcomerScreens, TheShopBoardsReadWholeInsideThePicture) {
    Picture p = shot("shop", "0 click StartButton\n2 set Knight.position=0,16\n", 40);
    ASSERT_TRUE(p.ok());
    // The boards' letters are the palette's gold; the sparkle round them is too.
    PixelBox left, right;
    for (int y = 320; y < 1600; ++y)
        for (int x = 0; x < p.width(); ++x) {
            if (!p.is(x, y, 0xff, 0xde, 0x47)) continue;
            (x < p.width() / 2 ? left : right).add(x, y);
        }
    ASSERT_TRUE(left.any() && right.any()) << "a board on each wall";
    EXPECT_GT(left.left, 4) << "the left board is not cut by the picture's edge";
    EXPECT_LT(right.right, p.width() - 5) << "nor the right one";
}

TEST_F(NewcomerScreens, TheTutorialsPicturesMoveAndItsWordsStayPut) {
    for (const char* page : {"first", "second"}) {
        std::string input = std::string("0 click StartButton\n") + (std::string(page) == "second" ? "1 click NextButton\n" : "");
        Picture a = shot(std::string(page) + "_a", input, 20, false);
        Picture b = shot(std::string(page) + "_b", input, 62, false);
        ASSERT_TRUE(a.ok() && b.ok());
        PixelBox moved = changedBetween(a, b);
        ASSERT_TRUE(moved.any()) << page << ": the picture plays";
        // The panel's words start about 1920 / 2 + 75 - 150 px down; the pictures stay above them.
        EXPECT_LT(moved.bottom, 1920 / 2 + 75 - 150) << page << ": only the pictures move";
        EXPECT_GT(moved.top, 420) << page << ": below the page's title";
    }
}

}  // namespace
