// Carried up 300 m through the real tower, the number of live objects stays bounded: the
// clean-up zone under the camera removes what falls behind as fast as the tower is built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TowerClimbPlayTest, LiveObjectsStayBoundedThrough300Metres) {
    fs::path dir = fs::temp_directory_path() / ("vs_tower_climb_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A ghost of a knight: no gravity, no collisions, hearts to spare, flying up at 12 m/s.
    std::ofstream(dir / "input.txt") << "0 call World.World.GameStart\n"
                                        "1 set Knight.CircleCollider.isTrigger=true\n"
                                        "1 set Knight.RigidBody.gravityScale=0\n"
                                        "2 set Player.velocity=0,12\n";
    std::string cmd = "cd '" + dir.string() + "' && '" VS_BINARY
                      "' run --data-dir data --seed 5 --frames 1600 --input input.txt"
                      " --set Player.Hearts.maxHearts=100000 --trace trace.jsonl"
                      " --watch objects --watch World.Scoring.maxHeight --watch Player.Bullet.lost >out.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(dir / "err.txt");

    std::istringstream lines(readFile(dir / "trace.jsonl"));
    size_t most = 0, mostAfter100m = 0;
    json last;
    for (std::string line; std::getline(lines, line);) {
        last = json::parse(line);
        size_t objects = last["objects"].get<size_t>();
        most = std::max(most, objects);
        if (last["World.Scoring.maxHeight"].get<int>() > 100) mostAfter100m = std::max(mostAfter100m, objects);
    }
    EXPECT_GE(last["World.Scoring.maxHeight"].get<int>(), 300);
    EXPECT_FALSE(last["Player.Bullet.lost"].get<bool>());
    // About five patterns are alive at a time, each a few hundred objects with its tiles' probes.
    EXPECT_LT(most, 2500u);
    EXPECT_LT(mostAfter100m, 2500u) << "higher up the tower no more objects are alive than lower down";
    fs::remove_all(dir);
}

}  // namespace
