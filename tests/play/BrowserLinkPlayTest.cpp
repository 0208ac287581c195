// The buttons that open a browser (Privacy, SHARE, the share dialog's POST) on a desktop where
// none opens: the game says so and offers the link to copy. The real window loop, with the
// desktop's opener (xdg-open) replaced on PATH by one that fails, or by none at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Window.h"
#include "engine/core/Engine.h"
#include "engine/data/Path.h"
#include "engine/ui/UiInput.h"
#include "tests/play/PlayRun.h"
#include "tests/play/WindowGameRun.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using BrowserLinkPlayTest = vs::play::PlayRun;

// PATH for the length of a test, set back after it.
class PathFor {
public:
    explicit PathFor(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathFor() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST_F(BrowserLinkPlayTest, WhenNoBrowserOpensTheGameSaysSoAndOffersTheLinkToCopy) {
    // An opener that gives up as xdg-open does when no browser starts, noting the address it got.
    const fs::path failing = dir_ / "failing";
    fs::create_directories(failing);
    std::ofstream(failing / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir_ / "asked.txt").string()
                                        << "\"\nexit 4\n";
    fs::permissions(failing / "xdg-open", fs::perms::owner_all);
    const fs::path none = dir_ / "none";  // no opener at all
    fs::create_directories(none);

    struct Case {
        const char* opener;
        const char* button;
        const char* address;  // how the address the player gets starts
    };
    const Case cases[] = {
        {"failing", "PrivacyButton", "https://vaultspire.itch.io/vaultspire/privacy"},
        {"none", "ShareButton", "https://twitter.com/intent/tweet?text=I+just+climbed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const auto window = vs::play::openWindowGame(dir_ / c.button, 3);
        vs::WindowGame& game = *window;
        vs::Engine& engine = game.engine();
        auto shown = [&](const char* name) { return vs::readPath(engine, std::string(name) + ".active") == true; };
        for (int i = 0; i < 3; ++i) game.frame();
        vs::test::LogCapture log;
        {
            PathFor path((c.opener == std::string("failing") ? failing : none).string());
            ASSERT_TRUE(vs::UiInput::clickButton(engine, c.button));
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!shown("LinkPanel") && std::chrono::steady_clock::now() < until) game.frame();
        }
        ASSERT_TRUE(shown("LinkPanel")) << "no word that the browser did not open";
        EXPECT_TRUE(log.contains("could not open a browser")) << "and the log says why";
        const std::string link = vs::readPath(engine, "LinkText.Text.text").get<std::string>();
        EXPECT_EQ(link.substr(0, 32), std::string(c.address).substr(0, 32)) << link;
        if (c.opener == std::string("failing")) {
            EXPECT_EQ(vs::test::readFile(dir_ / "asked.txt"), c.address) << "the address went to the opener whole";
        }

        ASSERT_TRUE(vs::UiInput::clickButton(engine, "CopyLinkButton"));
        EXPECT_EQ(log.countStartingWith(std::string("clipboard: ") + c.address), 1) << "the whole link is copied";
        EXPECT_NE(vs::readPath(engine, "LinkStatusText.Text.text").get<std::string>(), "");
        ASSERT_TRUE(vs::UiInput::clickButton(engine, "CloseLinkButton"));
        game.frame();
        EXPECT_FALSE(shown("LinkPanel"));
    }
}

}  // namespace
