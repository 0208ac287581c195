// The dialogs as the player sees them, from the built `vaultspire run --screenshot`: each frame
// keeps its buttons inside it with room to spare, sits inside the picture, and the name field
// opened from the Name button shows its caret.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/play/Picture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using vs::play::Picture;
using vs::play::PixelBox;
using vs::test::quoted;

// A 1080x1920 screen with pixel-perfect on: the 225x400 view at 4x, 900x1600 from (90, 160); the
// canvas is laid out in it at 900/1080 of its size.
constexpr int kPictureTop = 160;
constexpr double kScale = 900.0 / 1080.0;
int screenX(int canvasX) { return 90 + static_cast<int>((540 + canvasX) * kScale); }

struct Rgb {
    Uint8 r, g, b;
};
constexpr Rgb kFrameLine{0x14, 0x0f, 0x22};  // a dialog's dark outline and inner line
constexpr Rgb kFill{0x1d, 0x19, 0x4a};       // a dialog's inside

bool is(const Picture& p, int x, int y, Rgb c) { return p.is(x, y, c.r, c.g, c.b); }

// Rows of the dialog's inside between its frame's bottom line and whatever lies above it, in
// column x, looking up from the frame's outer edge: 0 when something (a button) stands on it.
int roomAboveTheBottomLine(const Picture& p, int x) {
    int y = p.height() - 1;
    while (y > 0 && !is(p, x, y, kFrameLine)) --y;  // the frame's outer edge
    while (y > 0 && !is(p, x, y, kFill)) --y;       // through the frame's bands to the inside
    if (y <= 0 || !is(p, x, y + 1, kFrameLine)) return 0;
    int rows = 0;
    while (y > 0 && is(p, x, y, kFill)) --y, ++rows;
    return rows;
}

// Columns of the dialog's inside between its frame's side (left or right) and what stands in
// row y, looking in from the screen's edge; 0 when something stands on the frame's line.
int roomInsideTheSide(const Picture& p, int y, bool left) {
    const int step = left ? 1 : -1;
    int x = left ? 1 : p.width() - 2;
    auto inPicture = [&] { return x > 0 && x < p.width() - 1; };
    while (inPicture() && !is(p, x, y, kFrameLine)) x += step;  // the frame's outer edge
    while (inPicture() && !is(p, x, y, kFill)) x += step;       // through its bands to the inside
    if (!inPicture() || !is(p, x - step, y, kFrameLine)) return 0;
    int columns = 0;
    while (inPicture() && is(p, x, y, kFill)) x += step, ++columns;
    return columns;
}
int screenY(int canvasY) { return kPictureTop + static_cast<int>((960 - canvasY) * kScale); }

class DialogLayoutTest : public ::testing::Test {
protected:
    // The frame `frame` of a run with this input and these saves.
    Picture shot(const std::string& name, const std::string& input, int frame, const std::string& settings) {
        fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "settings.json") << settings;
        std::ofstream(dir_ / (name + ".txt"), std::ios::binary) << input;
        std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) +
                          " run --data-dir data --seed 5 --size 1080x1920 --frames " + std::to_string(frame + 1) + " --input " +
                          name + ".txt --screenshot " + name + ".png >/dev/null 2>" + name + ".err";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << vs::test::readFile(dir_ / (name + ".err"));
        Picture p(dir_ / (name + ".png"));
        EXPECT_TRUE(p.ok()) << name;
        return p;
    }
    vs::test::TempDir dir_{"dialogs"};
};

constexpr const char* kSeen = R"({"tutorialShown": 1, "name": "Ada", "pixelPerfect": 1})";

TEST_F(DialogLayoutTest, TheShareDialogHoldsCloseInsideItsFrame) {
    // A lost run (an empty gun on the floor) records the replay that SHARE REPLAY shows.
    Picture p = shot("share", "0 click StartButton\n5 press right\n300 release right\n600 click LoseReferButton\n", 620,
                     R"({"tutorialShown": 1, "name": "Ada", "pixelPerfect": 1, "scoreServer": ""})");
    ASSERT_TRUE(p.ok());
    EXPECT_GE(roomAboveTheBottomLine(p, screenX(0)), 20) << "CLOSE sits on the dialog's bottom border";
}

TEST_F(DialogLayoutTest, TheSettingsPanelLeavesRoomAtTheTopOfThePicture) {
    Picture p = shot("settings", "2 click SettingsButton\n", 10, kSeen);
    ASSERT_TRUE(p.ok());
    const int x = screenX(0);
    int y = kPictureTop;
    while (y < p.height() / 2 && !is(p, x, y, kFrameLine)) ++y;
    ASSERT_LT(y, p.height() / 2) << "no settings frame found";
    EXPECT_GE(y - kPictureTop, 40) << "the frame's top edge is that close to the picture's";
}

TEST_F(DialogLayoutTest, ThePanelsRowsKeepOffTheirFramesSides) {
    const struct {
        const char* name;
        const char* input;
        int frame;
        std::vector<int> rows;  // canvas heights of the widest rows
    } panels[] = {
        {"settings", "2 click SettingsButton\n", 10, {550, -255}},                       // Music, Control opacity
        {"keys", "2 click SettingsButton\n6 click KeysButton\n", 14, {330, 190, -230}},  // Left, Right, Back
    };
    for (const auto& panel : panels) {
        Picture p = shot(panel.name, panel.input, panel.frame, kSeen);
        ASSERT_TRUE(p.ok()) << panel.name;
        for (int row : panel.rows) {
            int leftRoom = 1 << 20, rightRoom = 1 << 20;
            for (int y = screenY(row + 20); y <= screenY(row - 20); ++y) {
                leftRoom = std::min(leftRoom, roomInsideTheSide(p, y, true));
                rightRoom = std::min(rightRoom, roomInsideTheSide(p, y, false));
            }
            EXPECT_GE(leftRoom, 15) << panel.name << ", row at " << row;
            EXPECT_GE(rightRoom, 15) << panel.name << ", row at " << row;
        }
    }
}

TEST_F(DialogLayoutTest, TheNameDialogsButtonsStandClearOfItsFrameAndItsFieldShowsTheCaret) {
    // The caret blinks once a second: on at a third of a second, off at three quarters.
    Picture on = shot("name_on", "2 click ChangeNameButton\n", 20, kSeen);
    Picture off = shot("name_off", "2 click ChangeNameButton\n", 45, kSeen);
    ASSERT_TRUE(on.ok() && off.ok());
    for (int canvasX : {-210, 210}) EXPECT_GE(roomAboveTheBottomLine(on, screenX(canvasX)), 20) << "button at " << canvasX;
    // What blinks inside the field (780x130 around canvas (0, 80)): the world behind the dialog moves on.
    PixelBox caret;
    const int top = kPictureTop + static_cast<int>((960 - 145) * kScale),
              bottom = kPictureTop + static_cast<int>((960 - 15) * kScale);
    for (int y = top + 2; y < bottom - 2; ++y)
        for (int x = screenX(-390) + 2; x < screenX(390) - 2; ++x)
            if (on.differs(off, x, y)) caret.add(x, y);
    ASSERT_TRUE(caret.any()) << "no caret in the name field";
    EXPECT_LE(caret.right - caret.left, 8) << "only a thin bar blinks";
    EXPECT_GE(caret.right - caret.left, 3) << "a bar that half this screen's size still shows";
    EXPECT_GE(caret.bottom - caret.top, 30);
}

}  // namespace
