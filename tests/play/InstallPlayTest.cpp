// `cmake --install` into a fresh prefix lays the game out as a distribution expects, and the
// installed program runs from there alone: with the source and build trees out of its sight.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/play/Picture.h"
#include "tests/play/PlayRun.h"
#include "tests/support/Sanitized.h"

namespace {

using InstallPlayTest = vs::play::PlayRun;
namespace fs = std::filesystem;
using vs::play::quoted;
using vs::play::readFile;

int shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InstallPlayTest, TheInstalledGameRunsFromItsPrefixWithTheSourceTreeHidden) {
    const fs::path build = fs::path(VS_BINARY).parent_path();
    const fs::path prefix = dir_ / "prefix";
    ASSERT_EQ(shell("cd " + quoted(dir_.string()) + " && cmake --install " + quoted(build.string()) + " --prefix " +
                    quoted(prefix.string()) + " >install.txt 2>&1"),
              0)
        << readFile(dir_ / "install.txt");

    for (const char* file :
         {"bin/vaultspire", "bin/vaultspire-server", "share/vaultspire/scenes/gameplay.json",
          "share/applications/org.vaultspire.Vaultspire.desktop", "share/metainfo/org.vaultspire.Vaultspire.metainfo.xml",
          "share/man/man6/vaultspire.6", "share/man/man8/vaultspire-server.8", "lib/systemd/system/vaultspire-server.service",
          "share/doc/vaultspire/LICENSE"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    // The desktop picks icons by their folder's size: each picture must be what its folder says.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 192, 256, 512}) {
        const std::string side = std::to_string(size);
        vs::play::Picture icon(prefix / "share/icons/hicolor" / (side + "x" + side) / "apps/vaultspire.png");
        ASSERT_TRUE(icon.ok()) << side << ": " << IMG_GetError();
        EXPECT_EQ(icon.width(), size);
        EXPECT_EQ(icon.height(), size);
    }
    const std::string unit = readFile(prefix / "lib/systemd/system/vaultspire-server.service");
    EXPECT_NE(unit.find("ExecStart=" + (prefix / "bin/vaultspire-server").string() + " "), std::string::npos) << unit;
    EXPECT_NE(unit.find("DynamicUser=yes"), std::string::npos) << unit;

    // Stripped, with the debug info beside, and no path of this machine's trees inside.
    for (const char* program : {"vaultspire", "vaultspire-server"}) {
        const fs::path file = prefix / "bin" / program;
        EXPECT_NE(shell("readelf --sections " + quoted(file.string()) + " | grep -q debug_info"), 0) << program;
        if (!vs::test::kSanitized) {  // a sanitized build names its sources: never shipped
            EXPECT_EQ(readFile(file).find(VS_SOURCE_ROOT), std::string::npos) << program << " names " << VS_SOURCE_ROOT;
        }
    }

    // The source tree (the build tree inside it) hidden under an empty folder: what runs now
    // reads only the prefix. A scene only the installed copy has shows whose assets it reads.
    fs::copy_file(prefix / "share/vaultspire/scenes/default.json", prefix / "share/vaultspire/scenes/only_installed.json");
    const std::string run = quoted((prefix / "bin/vaultspire").string()) + " run --scene only_installed --frames 3";
    std::string hidden = "unshare --map-root-user --mount sh -c " +
                         quoted("mount -t tmpfs none " + std::string(VS_SOURCE_ROOT) + " && " + run) + " >out.txt 2>err.txt";
    if (::geteuid() != 0 && shell("unshare --map-root-user --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "no user namespaces here to hide the source tree in";
    EXPECT_EQ(shell("cd " + quoted(dir_.string()) + " && " + hidden), 0) << readFile(dir_ / "err.txt");
    EXPECT_NE(readFile(dir_ / "out.txt").find("\"frames\":3"), std::string::npos) << readFile(dir_ / "out.txt");
    EXPECT_EQ(
        shell("cd " + quoted(dir_.string()) + " && " + quoted((prefix / "bin/vaultspire").string()) + " --version >version.txt"),
        0);
    EXPECT_EQ(readFile(dir_ / "version.txt").rfind("vaultspire ", 0), 0u) << readFile(dir_ / "version.txt");

    // The program copied away from its assets says where it looked, in one line.
    fs::create_directories(dir_ / "alone");
    fs::copy_file(prefix / "bin/vaultspire", dir_ / "alone/vaultspire");
    EXPECT_EQ(shell("cd " + quoted(dir_.string()) + " && alone/vaultspire run --frames 1 >out.txt 2>err.txt"), 2);
    const std::string error = readFile(dir_ / "err.txt");
    EXPECT_NE(error.find("no assets folder found"), std::string::npos) << error;
    EXPECT_NE(error.find((dir_ / "alone/assets").string()), std::string::npos) << error;
    EXPECT_NE(error.find((dir_ / "share/vaultspire").string()), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

}  // namespace
