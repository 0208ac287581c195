#pragma once
// Runs the built game headless as a player would meet it: `vaultspire run` with an input file in
// a fresh folder of its own, the trace read back frame by frame.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace vs::play {

namespace fs = std::filesystem;
using nlohmann::json;

using test::quoted;
using test::readFile;

class PlayRun : public ::testing::Test {
protected:
    // Runs `frames` frames with this input, these watches and any further arguments (a scene,
    // --set ...); saves go to dir_/data. Returns the trace, one JSON object per frame.
    std::vector<json> play(const std::string& input, int frames, const std::vector<std::string>& watches,
                           const std::string& moreArgs = {}) {
        std::ofstream(dir_ / "input.txt", std::ios::binary) << input;
        std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) + " run " + moreArgs +
                          " --data-dir data --seed 3 --input input.txt --trace trace.jsonl --frames " + std::to_string(frames);
        for (const std::string& w : watches) cmd += " --watch " + quoted(w);
        cmd += " >out.txt 2>err.txt";
        int status = std::system(cmd.c_str());
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(code, 0) << readFile(dir_ / "err.txt");
        std::vector<json> trace;
        std::istringstream lines(readFile(dir_ / "trace.jsonl"));
        for (std::string line; std::getline(lines, line);) trace.push_back(json::parse(line));
        EXPECT_EQ(trace.size(), static_cast<size_t>(frames));
        return trace;
    }

    json saved() const { return json::parse(readFile(dir_ / "data" / "settings.json")); }

    test::TempDir dir_{"play"};
};

}  // namespace vs::play
