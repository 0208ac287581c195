// Runs for the score server's tests, recorded by the built game as a player's install records them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace vss::test {

// A run of `vaultspire run` for a player named Ada: start, the tutorial, then hold right until
// the gun is empty and the knight loses (a few hundred frames, 8 m). Recorded once a process;
// null when the game could not record it (the failure is the test's).
inline const nlohmann::json& recordedRun() {
    static const nlohmann::json run = [] {
        vs::test::TempDir dir("recorded_run");
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "settings.json") << R"({"name": "Ada"})";
        std::ofstream(dir / "input.txt") << "0 click StartButton\n1 click NextButton\n2 click PlayButton\n5 press right\n";
        std::string cmd = "cd " + vs::test::quoted(dir.string()) + " && " + vs::test::quoted(VS_BINARY) +
                          " run --data-dir data --seed 3 --frames 900 --input input.txt >out.txt 2>err.txt";
        if (std::system(cmd.c_str()) != 0) {
            ADD_FAILURE() << "the game did not record a run: " << vs::test::readFile(dir / "err.txt");
            return nlohmann::json();
        }
        return nlohmann::json::parse(vs::test::readFile(vs::test::replayIn(dir / "data" / "replays")), nullptr, false);
    }();
    return run;
}

// The recorded run under another player's name.
inline nlohmann::json recordedRunOf(const std::string& name) {
    nlohmann::json run = recordedRun();
    run["player"]["name"] = name;
    return run;
}

// A replay bomb: a small file that asks for an hour of play. The knight stands at the foot of the
// tower for all 216,000 frames and never loses, so a verifier spends its whole budget on it.
inline nlohmann::json replayBomb(const std::string& name = "Bomber") {
    nlohmann::json bomb = recordedRunOf(name);
    nlohmann::json clicks = nlohmann::json::array();
    for (const nlohmann::json& e : bomb["events"])
        if (e.size() == 3 && e[2].is_string() && e[2].get<std::string>().starts_with("click ")) clicks.push_back(e);
    bomb["events"] = clicks;
    bomb["frames"] = 216'000;
    return bomb;
}

}  // namespace vss::test
