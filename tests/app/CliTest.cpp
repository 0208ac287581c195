// The command line as other tools use it: the built `vaultspire` run in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Tests the built program from outside: a shell starts it in the test's temporary folder, and the
// checks read its exit status, its two output streams and the files it leaves there. A test
// usually writes an input file, starts the command through the fixture, which waits for it to end,
// and then looks at the captured text by line or as JSON. Commands started by one test share that
// folder, so a later one finds the data of an earlier one and replaces its captured output. The
// dev.sh test builds its own shell command, since it starts a script and not the binary.
const fs::path kScenes = fs::path(VS_FIXTURES) / "scenes";

struct Result {
    // Stays outside the 0 to 255 a process can exit with, so a run without a normal exit matches
    // no expected code.
    int exitCode = -1;
    std::string out;
    std::string err;
};

using vs::test::quoted;
using vs::test::readFile;

// A closing newline adds no empty element: "a\n" gives one line, "a\n\n" gives two and empty text
// gives none. The checks for exactly one line therefore also catch a stray blank line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class CliTest : public ::testing::Test {
protected:
    // The stream is a temporary, closed at the end of its statement, so the whole text is on disk
    // before a command reads it. An existing file of that name is replaced, which lets the loops
    // below reuse one name for case after case.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // `vaultspire run` from inside the temporary folder, saves kept there too.
    Result run(const std::string& args) { return vaultspire("run --data-dir data " + args); }
    // The arguments go to the shell as they stand, so one string can carry several options; a path
    // that may hold spaces must be quoted by the caller. Relative names in them resolve inside the
    // temporary folder because of the cd. The redirections empty out.txt and err.txt first, so a
    // Result holds the output of its own command alone.
    Result vaultspire(const std::string& args) {
        std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) + " " + args + " >out.txt 2>err.txt";
        int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512 and has to be unpacked.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(dir_ / "out.txt");
        r.err = readFile(dir_ / "err.txt");
        return r;
    }

    // The command runs after a cd, so this path must not depend on the folder the tests were
    // started from.
    std::string boxScene() const { return "--scene " + quoted((kScenes / "falling_box.json").string()); }

    vs::test::TempDir dir_{"cli"};
};

TEST_F(CliTest, SummaryIsTheOnlyLineOnStandardOutput) {
    Result r = run(boxScene() + " --frames 120 --watch objects --watch Box.position");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The count is asserted before out[0] is read, as an empty output would leave nothing to
    // index.
    auto out = lines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    auto summary = nlohmann::json::parse(out[0]);
    EXPECT_EQ(summary["frames"], 120);
    EXPECT_EQ(summary["objects"], 2);
    // 120 frames make 2.0 seconds at 60 frames a second; the tolerance leaves room for rounding in
    // the clock.
    EXPECT_NEAR(summary["time"].get<double>(), 2.0, 1e-4);
    EXPECT_TRUE(summary["wall_seconds"].is_number());
    // Two seconds is long enough for the box to fall from y=4 onto the floor's top at y=-0.5.
    EXPECT_NEAR(summary["Box.position"][1].get<double>(), 0.0, 0.05);
}

// Both runs use the same data folder, so what the first one leaves there must not change the
// second one's trace either. Only the trace's file name differs between the two commands.
TEST_F(CliTest, SameSeedSceneAndInputGiveTheSameTraceByteForByte) {
    write("moves.txt",
          "# the box is thrown sideways, then put back\n"
          "10  set Box.velocity=3,6\n"
          "10  key R down\n"
          "60  set Box.position=-2,5   # mid-air\n"
          "61  key R up\n");
    const std::string args = boxScene() + " --seed 7 --frames 90 --input moves.txt --watch Box.position --watch time.scale";
    Result first = run(args + " --trace first.jsonl");
    Result second = run(args + " --trace second.jsonl");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::string trace = readFile(dir_ / "first.jsonl");
    EXPECT_EQ(trace, readFile(dir_ / "second.jsonl"));

    auto frames = lines(trace);
    // One line per frame, counted from 0, makes the index below the frame number: frames[60] is
    // the 61st line.
    ASSERT_EQ(frames.size(), 90u);
    auto line59 = nlohmann::json::parse(frames[59]);
    auto line60 = nlohmann::json::parse(frames[60]);
    EXPECT_EQ(line60["frame"], 60);
    EXPECT_EQ(line60.begin().key(), "Box.position");          // watched PATHs keep the order given
    EXPECT_GT(line59["Box.position"][0].get<double>(), 0.5);  // thrown right at frame 10
    // Frame 60's event applies before frame 60 runs: the box starts it from x=-2.
    EXPECT_NEAR(line60["Box.position"][0].get<double>(), -2.0, 0.1);
}

// A valid path comes first, so the message has to pick out the one that failed.
TEST_F(CliTest, UnknownWatchPathExits2NamingIt) {
    Result r = run(boxScene() + " --frames 5 --watch Box.position --watch Crate.position");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("Crate.position"), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
}

// Each case puts one bad line into an otherwise good file and expects a single message with the
// file, the line number and the part at fault.
TEST_F(CliTest, MalformedInputLineExits2NamingFileAndLine) {
    struct Case {
        const char* line;
        const char* quotes;  // what the message must show of the problem
    };
    const Case cases[] = {
        {"x1 press right", "'x1'"},
        {"-3 press right", "'-3'"},
        {"4 jump", "'jump'"},
        {"4 press down", "press left|right|up"},
        {"4 press", "press left|right|up"},
        {"4 key Q down", "'Q'"},
        {"4 key R sideways", "key NAME down|up"},
        {"4 call World.GameStart", "OBJECT.Component.Operation"},
        {"4 call World.World.Pause maybe", "'maybe'"},
        {"4 call World.World.Say \"unclosed", "closing quote"},
        {"4 set Box.position", "PATH=VALUE"},
        {"4 type", "type TEXT"},
    };
    for (const Case& c : cases) {
        write("bad.txt", std::string("# a good line first\n0 key R down\n\n") + c.line + "\n");
        Result r = run(boxScene() + " --frames 5 --input bad.txt");
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_NE(r.err.find("bad.txt:4: "), std::string::npos) << c.line << " -> " << r.err;
        EXPECT_NE(r.err.find(c.quotes), std::string::npos) << c.line << " -> " << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    }
}

// These lines are well formed, but name things the box scene lacks, so the fault appears at frame
// 3 and not while the file is read.
TEST_F(CliTest, UnknownPathInInputExits2WhenItsFrameRuns) {
    struct Case {
        const char* line;
        const char* names;
    };
    const Case cases[] = {
        {"3 set Crate.position=1,2", "Crate.position"},
        {"3 call Box.RigidBody.Launch", "Box.RigidBody.Launch"},
        {"3 click RetryButton", "RetryButton"},
        {"3 press right", "right"},
    };
    for (const Case& c : cases) {
        write("late.txt", std::string("0 set Box.position=0,3\n") + c.line + "\n");
        Result r = run(boxScene() + " --frames 10 --input late.txt --trace trace.jsonl");
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_NE(r.err.find("late.txt:2: "), std::string::npos) << c.line << " -> " << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << c.line << " -> " << r.err;
        // The trace must keep the frames finished before the fault. It must also start afresh for
        // each run: the file name is reused, and appending would give 6 lines in the second case.
        EXPECT_EQ(lines(readFile(dir_ / "trace.jsonl")).size(), 3u) << "frames 0-2 ran before the bad line";
    }
}

TEST_F(CliTest, HiddenControlsAndButtonsOnlyWarn) {
    // A first run of the gameplay scene: START opens the tutorial, and neither the start menu's
    // controls nor the HUD's are showing behind it.
    write("hidden.txt", "0 click StartButton\n3 press right\n4 release right\n5 click LoseRetryButton\n");
    // Without --scene this plays the gameplay scene, and the test's own data folder holds no
    // earlier saves, which makes it a first run.
    Result r = run("--frames 10 --input hidden.txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("hidden.txt:2: the on-screen control 'right' is not showing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("hidden.txt:4: the button 'LoseRetryButton' is not showing"), std::string::npos) << r.err;
}

// Covers a scene that exists but has an unknown key, then a scene file that does not exist; both
// must end with 2.
TEST_F(CliTest, SceneFaultExits2NamingFileAndKey) {
    Result r = run("--scene " + quoted((kScenes / "unknown_field.json").string()) + " --frames 5");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unknown_field.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'weight'"), std::string::npos) << r.err;

    Result missing = run("--scene nowhere.json --frames 5");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("nowhere.json"), std::string::npos) << missing.err;
}

TEST_F(CliTest, BadArgumentsExit2) {
    // Some of these are wrong only in combination: --screenshot-frame needs --screenshot, and
    // frame 50 never comes in a run of 10 frames.
    const char* cases[] = {
        "--frames lots",
        "--size 100by200",
        "--fps 0",
        "--set Box.position",
        "--set Box.RigidBody.weight=3",
        "--screenshot-frame 3",
        "--screenshot shot.png --screenshot-frame 50 --frames 10",
        "--screenshot no-such-folder/shot.png --frames 10",
        "--no-such-flag",
    };
    for (const char* args : cases) {
        Result r = run(boxScene() + " " + args);
        EXPECT_EQ(r.exitCode, 2) << args << " -> " << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << args << " -> " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder")) << "refused before the run";
}

// A data folder that takes no file would lose every save: refused at once, whoever runs the game
// (/proc takes no file even for root).
TEST_F(CliTest, ADataDirThatTakesNoFileExits2WithOneLine) {
    write("plain.txt", "a file, not a folder");
    // These go through vaultspire() because run() would add a --data-dir of its own. The replay
    // named in the last case does not exist either, yet the message must be about the data folder,
    // so that check has to come first.
    const std::string cases[] = {
        "run --data-dir plain.txt --frames 5",
        "run --data-dir /proc --frames 5",
        "run --data-dir /proc/no-such/folder --frames 5",
        "replay no-such-replay.json --headless --data-dir plain.txt",
    };
    for (const std::string& args : cases) {
        Result r = vaultspire(args);
        EXPECT_EQ(r.exitCode, 2) << args << " -> " << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << args << " -> " << r.err;
        EXPECT_NE(r.err.find("--data-dir"), std::string::npos) << args << " -> " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

TEST_F(CliTest, BenchPrintsEachRatioWithItsGoalAndFailsOnlyOnAFault) {
    Result r = vaultspire("bench --quick --only engine");
    EXPECT_EQ(r.exitCode, 0) << r.err;  // a missed goal is printed, not an error
    ASSERT_EQ(lines(r.out).size(), 1u) << r.out;
    EXPECT_TRUE(r.out.starts_with("engine frame / bare Box2D step:")) << r.out;
    EXPECT_NE(r.out.find("(goal <= 1.3x: "), std::string::npos) << r.out;
    // The groups that drive the shipped scene: a change to the game's data must not break them.
    const std::pair<const char*, size_t> groups[] = {{"tower", 4}, {"replay", 1}};
    for (const auto& [group, rows] : groups) {
        Result g = vaultspire(std::string("bench --quick --only ") + group);
        EXPECT_EQ(g.exitCode, 0) << group << ": " << g.err;
        EXPECT_EQ(lines(g.out).size(), rows) << group << ": " << g.out;
        for (const std::string& line : lines(g.out)) EXPECT_NE(line.find("(goal "), std::string::npos) << line;
    }
    for (const char* bad : {"bench --only nothing", "bench --fast"}) {
        Result b = vaultspire(bad);
        EXPECT_EQ(b.exitCode, 2) << bad;
        EXPECT_EQ(lines(b.err).size(), 1u) << bad << " -> " << b.err;
    }
    Result help = vaultspire("bench --help");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    for (const char* option : {"--quick", "--only", "engine", "tower", "draw", "score", "server"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing from:\n" << help.out;
}

TEST_F(CliTest, SetAppliesBeforeFrameZero) {
    // With the time scale at 0 gravity cannot move the box, so the position can be compared
    // exactly. Had the settings been applied after the first frame, the clock would no longer read
    // 0.
    Result r = run(boxScene() + " --frames 1 --set Box.position=5,3 --set time.scale=0 --watch Box.position");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["time"], 0.0);  // stopped clock: the box stays where it was put
    EXPECT_EQ(summary["Box.position"], nlohmann::json::parse("[5.0,3.0]"));
}

TEST_F(CliTest, ScreenshotWritesAPngOfTheAskedSize) {
    Result r = run(boxScene() + " --frames 3 --size 108x192 --screenshot shot.png --screenshot-frame 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string png = readFile(dir_ / "shot.png");
    // The signature takes 8 bytes, the chunk's length and type 8 more, then width and height 4
    // each: 24 bytes must be there before the reads below.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores numbers with the highest byte first, so 108 is 0, 0, 0, 108. The casts matter
    // where char is signed: a byte of 128 or more would otherwise turn negative and spoil the bits
    // above it.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 108u);  // the IHDR chunk's width and height
    EXPECT_EQ(be32(20), 192u);
}

}  // namespace

namespace {

// The same start of a game is run without and with --verbose; the recording line may appear in the
// second alone.
TEST_F(CliTest, DeveloperDetailWaitsForVerboseAndTheGamesOwnLinesStay) {
    write("start.txt", "0 call World.World.GameStart\n");
    Result quiet = run("--frames 3 --input start.txt");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("recording:"), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.err.find("plus 0 bullets"), std::string::npos) << "a line the game is meant to write";

    Result verbose = run("--frames 3 --input start.txt --verbose");
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("recording: started"), std::string::npos) << verbose.err;
    EXPECT_EQ(quiet.out.empty(), false);
}

TEST_F(CliTest, DevShRunPrintsOnlyTheSummaryOnStandardOutput) {
    // Two levels above the fixtures folder lies the source root, where dev.sh is.
    const fs::path root = fs::path(VS_FIXTURES).parent_path().parent_path();
    // dev.sh builds in <source>/build: only that build may be asked to build again.
    if (fs::weakly_canonical(fs::path(VS_BINARY)) != fs::weakly_canonical(root / "build" / "vaultspire"))
        GTEST_SKIP() << "this build is not the one dev.sh uses";
    const std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted((root / "dev.sh").string()) +
                            " run --data-dir data --frames 2 >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir_ / "err.txt");
    const std::string out = readFile(dir_ / "out.txt");
    // Anything the script or a build prints on standard output would add lines here and break
    // tools that parse the summary.
    ASSERT_EQ(lines(out).size(), 1u) << out;
    EXPECT_EQ(nlohmann::json::parse(out)["frames"], 2);
}

}  // namespace
