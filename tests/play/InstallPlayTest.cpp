// `cmake --install` into a fresh prefix gives a program that starts from there, with its own assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/play/Picture.h"
#include "tests/play/PlayRun.h"

namespace {

using InstallPlayTest = vs::play::PlayRun;
namespace fs = std::filesystem;
using vs::play::quoted;
using vs::play::readFile;

TEST_F(InstallPlayTest, TheInstalledProgramStartsWithTheAssetsBesideIt) {
    fs::path build = fs::path(VS_BINARY).parent_path();
    fs::path prefix = dir_ / "prefix";
    std::string install = "cmake --install " + quoted(build.string()) + " --prefix " + quoted(prefix.string()) +
                          " >install.txt 2>&1";
    ASSERT_EQ(std::system(("cd " + quoted(dir_.string()) + " && " + install).c_str()), 0)
        << readFile(dir_ / "install.txt");
    EXPECT_TRUE(fs::exists(prefix / "share/applications/vaultspire.desktop"));
    // The desktop picks icons by their folder's size: the picture must be what the folder says.
    vs::play::Picture icon(prefix / "share/icons/hicolor/32x32/apps/vaultspire.png");
    ASSERT_TRUE(icon.ok()) << IMG_GetError();
    EXPECT_EQ(icon.width(), 32);
    EXPECT_EQ(icon.height(), 32);
    fs::path program = prefix / "bin" / "vaultspire";
    ASSERT_TRUE(fs::exists(program));

    // A scene that only the installed copy has proves which assets it reads.
    fs::path installedAssets = fs::canonical(program).parent_path() / "assets";
    fs::copy_file(installedAssets / "scenes" / "default.json", installedAssets / "scenes" / "only_installed.json");
    std::string run = "cd " + quoted(dir_.string()) + " && " + quoted(program.string()) +
                      " run --scene only_installed --frames 3 >out.txt 2>err.txt";
    EXPECT_EQ(std::system(run.c_str()), 0) << readFile(dir_ / "err.txt");
    EXPECT_NE(readFile(dir_ / "out.txt").find("\"frames\":3"), std::string::npos);

    std::string version = "cd " + quoted(dir_.string()) + " && " + quoted(program.string()) + " --version >version.txt";
    EXPECT_EQ(std::system(version.c_str()), 0);
    EXPECT_EQ(readFile(dir_ / "version.txt").rfind("vaultspire ", 0), 0u) << readFile(dir_ / "version.txt");
}

}  // namespace
