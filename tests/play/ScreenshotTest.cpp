// The gameplay scene as windows of several shapes show it: a 9:16 picture between black bands,
// sharp at a whole scale, and the HUD inside the picture. Frames come from the built `vaultspire run --screenshot`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/play/Picture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1080;  // a tall phone, 1080x2340

using vs::test::quoted;

using vs::play::changedBetween;
using vs::play::Picture;
using vs::play::PixelBox;

// Where the picture lands, in screen pixels from the top-left.
struct Area {
    int x, y, w, h;
};
// The view is 225x400 world pixels: 4x on a 1080-wide phone, bands on all four sides.
constexpr Area kPicture{90, 370, 900, 1600};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "data"); }

    // Frame 20 of a run that presses START, with these extra input lines; the picture it wrote.
    // A player who has seen the tutorial: START goes straight to the HUD.
    Picture shot(const std::string& name, const std::string& extraInput = "", const std::string& size = "1080x2340",
                 const std::string& settings = R"({"tutorialShown": 1})") {
        std::ofstream(dir_ / "data" / "settings.json") << settings;
        std::ofstream(dir_ / (name + ".txt"), std::ios::binary) << "0 click StartButton\n" << extraInput;
        std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) +
                          " run --data-dir data --seed 5 --frames 21 --size " + size + " --input " + name + ".txt --screenshot " +
                          name + ".png --screenshot-frame 20 >/dev/null 2>" + name + ".err";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        Picture p(dir_ / (name + ".png"));
        EXPECT_TRUE(p.ok()) << IMG_GetError();
        if (p.ok()) {
            EXPECT_EQ(std::to_string(p.width()) + "x" + std::to_string(p.height()), size);
        }
        return p;
    }

    vs::test::TempDir dir_{"shot"};
};

bool inside(const Area& a, int x, int y) { return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h; }

// The 9:16 view lands where the letterbox puts it; around it the tower's scenery fills the screen,
// or, with the camera's fillScreen off, black bands do.
TEST_F(ScreenshotTest, ThePictureSitsInTheLetterboxWithTheSceneryOrBlackAroundIt) {
    struct Case {
        const char* what;
        const char* size;
        const char* settings;
        Area picture;
    };
    const Case cases[] = {
        {"tall phone, pixel-perfect", "1080x2340", R"({"tutorialShown": 1})", kPicture},
        {"tall phone, filled", "1080x2340", R"({"tutorialShown": 1, "pixelPerfect": 0})", {0, 210, 1080, 1920}},
        {"desktop, 2x", "1920x1080", R"({"tutorialShown": 1})", {735, 140, 450, 800}},
        {"odd window, 3x", "701x1301", R"({"tutorialShown": 1})", {13, 50, 675, 1200}},
    };
    for (bool fill : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fill ? ", filled with scenery" : ", black bands"));
            Picture p = shot("bands", fill ? "" : "0 set Lens.Camera.fillScreen=false\n", c.size, c.settings);
            ASSERT_TRUE(p.ok());
            const Area& a = c.picture;
            int lit = 0;
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x) {
                    if (!inside(a, x, y)) {
                        ASSERT_EQ(p.black(x, y), !fill) << "band pixel " << x << ", " << y;
                    } else if (x == a.x || x == a.x + a.w - 1 || y == a.y || y == a.y + a.h - 1) {
                        lit += p.black(x, y) ? 0 : 1;
                    }
                }
            EXPECT_GT(lit, (a.w + a.h) * 2 * 9 / 10) << "the picture reaches its edges";
        }
}

// The world without the UI: at a whole scale every world pixel is one square of screen pixels.
TEST_F(ScreenshotTest, TheWorldIsPixelExactAtAWholeScale) {
    struct Case {
        const char* size;
        Area picture;
        int scale;
    };
    for (const Case& c : {Case{"1000x1000", {275, 100, 450, 800}, 2}, Case{"701x1301", {13, 50, 675, 1200}, 3}}) {
        SCOPED_TRACE(c.size);
        Picture p = shot("exact", "1 set Canvas.active=false\n", c.size);
        ASSERT_TRUE(p.ok());
        const int k = c.scale;
        // The camera's fraction of a world pixel moves the grid by whole screen pixels: find its phase.
        int best = -1, bestMixed = 1 << 30;
        for (int phase = 0; phase < k * k; ++phase) {
            const int px = phase % k, py = phase / k;
            int mixed = 0;
            for (int by = c.picture.y + py; by + k <= c.picture.y + c.picture.h; by += k)
                for (int bx = c.picture.x + px; bx + k <= c.picture.x + c.picture.w; bx += k) {
                    const Uint8* first = p.at(bx, by);
                    for (int i = 1; i < k * k; ++i) {
                        const Uint8* q = p.at(bx + i % k, by + i / k);
                        if (q[0] != first[0] || q[1] != first[1] || q[2] != first[2]) {
                            ++mixed;
                            break;
                        }
                    }
                }
            if (mixed < bestMixed) {
                bestMixed = mixed;
                best = phase;
            }
        }
        EXPECT_EQ(bestMixed, 0) << "blocks of " << k << "x" << k << " with two colours at phase " << best;
        const Uint8* corner = p.at(c.picture.x, c.picture.y);
        int unlike = 0;  // and there is a world to see, not one flat colour
        for (int y = c.picture.y; y < c.picture.y + c.picture.h; y += 7)
            for (int x = c.picture.x; x < c.picture.x + c.picture.w; x += 7) unlike += std::memcmp(p.at(x, y), corner, 3) != 0;
        EXPECT_GT(unlike, 1000);
    }
}

// The tower's scenery fills the tall phone's bands, and the HUD keeps to the screen's edges: the
// controls at the bottom, the height at the top, still within the picture's columns.
TEST_F(ScreenshotTest, TheHudKeepsToTheScreenEdgesWithinThePicturesColumns) {
    Picture play = shot("play");
    Picture noControls = shot("no_controls", "1 set LeftControl.active=false\n1 set RightControl.active=false\n");
    Picture noHeight = shot("no_height", "1 set Height.active=false\n");
    ASSERT_TRUE(play.ok() && noControls.ok() && noHeight.ok());
    const Area& pic = kPicture;
    const int screenH = play.height();

    PixelBox controls = changedBetween(play, noControls);
    ASSERT_TRUE(controls.any()) << "the controls are drawn";
    EXPECT_GE(controls.top, screenH - pic.h / 4) << "in the screen's bottom quarter of a picture";
    EXPECT_GE(controls.bottom, pic.y + pic.h) << "down in the bottom band, by the screen's edge";
    EXPECT_LT(controls.bottom, screenH) << "on the screen";
    EXPECT_GE(controls.left, pic.x) << "right of the left band";
    EXPECT_LT(controls.left, pic.x + pic.w / 4) << "one control at the left edge";
    EXPECT_GT(controls.right, pic.x + pic.w * 3 / 4) << "one at the right edge";
    EXPECT_LT(controls.right, pic.x + pic.w) << "left of the right band";
    for (int x = kWidth / 2 - 60; x < kWidth / 2 + 60; ++x)
        for (int y = controls.top; y <= controls.bottom; ++y)
            ASSERT_FALSE(play.differs(noControls, x, y)) << "the middle, where the knight stands, stays clear";

    PixelBox height = changedBetween(play, noHeight);
    ASSERT_TRUE(height.any()) << "the height is drawn";
    EXPECT_LT(height.top, pic.y) << "up in the top band, by the screen's edge";
    EXPECT_LT(height.bottom, pic.h / 6) << "at the top of the screen";
    EXPECT_GE(height.left, pic.x) << "right of the left band";
    EXPECT_LT(height.right, kWidth / 2) << "on the left";
}

}  // namespace
