// The lose screen's CONTINUE in every mode shows whole, never under the advertisement banner,
// with pixel-perfect on or off. Frames come from the built `vaultspire run --screenshot`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/play/Picture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using vs::play::Picture;
using vs::test::quoted;

// The scene, and pixel-perfect on or off.
using Layout = std::tuple<const char*, bool>;

class ContinueAboveBanner : public ::testing::TestWithParam<Layout> {
protected:
    // The lose screen once an advertisement is ready (CONTINUE offered, the banner up), with these
    // moves made in the frame it is drawn.
    Picture shot(const std::string& name, const std::string& moves) {
        const auto& [scene, pixelPerfect] = GetParam();
        fs::create_directories(dir_ / name);
        std::ofstream(dir_ / name / "settings.json")
            << R"({"tutorialShown": 1, "pixelPerfect": )" << (pixelPerfect ? 1 : 0) << "}";
        std::ofstream(dir_ / (name + ".txt"), std::ios::binary) << "0 click StartButton\n3 call Knight.Bullet.Lose\n" << moves;
        const std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) + " run --scene " + scene +
                                " --data-dir " + name + " --seed 5 --frames " + std::to_string(kFrame + 1) + " --input " + name +
                                ".txt --screenshot " + name + ".png --screenshot-frame " + std::to_string(kFrame) +
                                " >/dev/null 2>" + name + ".err";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << vs::test::readFile(dir_ / (name + ".err"));
        Picture p(dir_ / (name + ".png"));
        EXPECT_TRUE(p.ok()) << IMG_GetError();
        return p;
    }

    static constexpr int kFrame = 150;  // the advertisement loads in 1.5 s
    vs::test::TempDir dir_{"continue"};
};

TEST_P(ContinueAboveBanner, NothingLiesOverTheButton) {
    const std::string frame = std::to_string(kFrame);
    const std::string button = frame + " set ContinueButton.position=5000,5000\n";
    const std::string banner = frame + " set AdBanner.position=5000,5000\n";
    Picture both = shot("both", ""), noBanner = shot("no_banner", banner), neither = shot("neither", button + banner);
    ASSERT_TRUE(both.ok() && noBanner.ok() && neither.ok());

    int bannerPixels = 0, buttonPixels = 0, covered = 0;
    for (int y = 0; y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x) {
            if (both.differs(noBanner, x, y)) ++bannerPixels;
            if (!noBanner.differs(neither, x, y)) continue;
            ++buttonPixels;                               // the button alone draws here
            if (both.differs(noBanner, x, y)) ++covered;  // and the banner changes it
        }
    EXPECT_GT(bannerPixels, 0) << "the banner is up";
    EXPECT_GT(buttonPixels, 0) << "CONTINUE is offered";
    EXPECT_EQ(covered, 0) << "of CONTINUE's " << buttonPixels << " pixels, these lie under the banner";
}

INSTANTIATE_TEST_SUITE_P(Modes, ContinueAboveBanner,
                         ::testing::Combine(::testing::Values("gameplay", "shaft", "jetpack"), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "PixelPerfect" : "Filled");
                         });

}  // namespace
