// A release's verifiers judge a run by playing it again. Should a build play the same inputs
// differently under the same game version and the same assets, those verifiers would reject its
// honest runs as edited. So the fingerprint of a few fixed runs is kept beside the version and the
// assets it was taken with (simulation.json here), and a change to it must come with a new version.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fnv.h"
#include "game/services/RunAssets.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kRecord = fs::path(VS_SOURCE_ROOT) / "tests" / "verify" / "simulation.json";
const char* const kRecordCommand = "VS_RECORD_SIMULATION=1 build/verify_tests --gtest_filter='SimulationVersion.*'";

// Taps of uneven length and spacing on both sides (and up, where the jetpack is), the same every time.
std::string tappingScript(uint32_t seed, int frames, bool up) {
    std::string script = "0 click StartButton\n1 click NextButton\n2 click PlayButton\n";
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&x](uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 16) % n;
    };
    const std::vector<const char*> keys = up ? std::vector<const char*>{"left", "right", "up", "up", "up", "right", "left", "up"}
                                             : std::vector<const char*>{"left", "right", "right", "left"};
    for (int frame = 5; frame < frames - 60;) {
        const char* key = keys[next(static_cast<uint32_t>(keys.size()))];
        const int hold = 4 + static_cast<int>(next(40));
        script += std::to_string(frame) + " press " + key + "\n";
        script += std::to_string(frame + hold) + " release " + key + "\n";
        frame += hold + 3 + static_cast<int>(next(45));
    }
    return script;
}

// Every frame of fixed runs of each mode: the knight's place and speed, the height, what lives.
std::string fingerprint() {
    const vs::test::TempDir dir("simulation");
    vs::Fnv1a fnv;
    for (const char* scene : {"gameplay", "shaft", "jetpack"})
        for (uint32_t seed : {1u, 2u}) {
            const int frames = 3000;
            std::ofstream(dir / "input.txt") << tappingScript(seed, frames, std::string(scene) == "jetpack");
            const std::string cmd = "cd " + vs::test::quoted(dir.string()) + " && " + vs::test::quoted(VS_BINARY) +
                                    " run --scene " + (fs::path(VS_SOURCE_ASSETS) / "scenes" / scene).string() + ".json --seed " +
                                    std::to_string(seed) + " --frames " + std::to_string(frames) +
                                    " --input input.txt --watch Knight.position --watch Knight.velocity"
                                    " --watch World.Scoring.maxHeight --watch Knight.Hearts.currentHearts"
                                    " --watch count:Enemy --watch objects --trace trace.jsonl >out.txt 2>err.txt";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << scene << " " << seed << ": " << vs::test::readFile(dir / "err.txt");
            const std::string trace = vs::test::readFile(dir / "trace.jsonl");
            EXPECT_GT(trace.size(), 1000u) << scene << " " << seed << " traced nothing";
            fnv.add(std::string(scene) + " " + std::to_string(seed) + "\n" + trace);
        }
    return fnv.hex();
}

TEST(SimulationVersion, TheSameInputsPlayTheSameUnlessTheVersionSaysOtherwise) {
    const json now = {{"game", VS_GAME_VERSION}, {"assets", vs::runAssetsHash(VS_SOURCE_ASSETS)}, {"fingerprint", fingerprint()}};
    if (std::getenv("VS_RECORD_SIMULATION")) {
        std::ofstream(kRecord) << now.dump(2) << "\n";
        GTEST_SKIP() << "recorded " << now.dump() << " in " << kRecord;
    }
    json recorded;
    try {
        recorded = json::parse(vs::test::readFile(kRecord));
    } catch (const json::exception& e) {
        FAIL() << kRecord << " cannot be read (" << e.what() << "); record it: " << kRecordCommand;
    }
    if (recorded == now) return;
    if (recorded.value("game", "") != now["game"])
        FAIL() << "The game's version is now " << now["game"] << ": record its fingerprint: " << kRecordCommand;
    if (recorded.value("assets", "") != now["assets"])
        FAIL() << "The assets that shape a run changed (verifiers tell such builds apart by their hash, so the version "
                  "may stay): record the fingerprint again: "
               << kRecordCommand;
    FAIL() << "This build plays the same inputs differently from version " << now["game"] << " (fingerprint "
           << now["fingerprint"] << ", recorded " << recorded["fingerprint"] << "), with the same assets: the " << now["game"]
           << " verifiers would reject its honest runs as edited. If the change is meant, raise the "
           << "version in CMakeLists.txt's project() and record: " << kRecordCommand
           << "; if not, the change altered a run by mistake.";
}

}  // namespace
