// The real store images can be visited: every door has a landing that catches the knight and a
// sign, every room an entrance on his walk, and the doors of the middle and side pieces meet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Sprite.h"

using namespace vs;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = VS_SOURCE_ASSETS;

json readJson(const fs::path& file) {
    json j;
    std::ifstream(file) >> j;
    return j;
}

// Rows a template's trigger reaches above and below its own cell (a 3-tall box: 1).
// How far a trigger's box reaches below and above the centre of its own cell, in rows.
struct Reach {
    double below = 0, above = 0;
    bool operator==(const Reach&) const = default;
};
Reach triggerReach(const std::string& templ) {
    const json t = readJson(kAssets / "templates" / (templ + ".json"));
    for (const json& c : t["components"])
        if (c["type"] == "BoxCollider") {
            const double half = c["size"][1].get<double>() / 2;
            const double up = c.contains("offset") ? c["offset"][1].get<double>() : 0.0;
            return {half - up, half + up};
        }
    ADD_FAILURE() << templ << " has no BoxCollider";
    return {};
}

// One store image read through the stage template's colour table: the templates of every cell.
class StoreImage {
public:
    StoreImage(const Image& image, const std::multimap<unsigned long, std::string>& table) : image_(image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                Color c = image.pixel(x, y);
                if (c.a == 0) continue;
                auto byte = [](float v) { return static_cast<unsigned long>(v * 255.0f + 0.5f); };
                auto [from, to] = table.equal_range(byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a));
                for (auto it = from; it != to; ++it) cells_[{x, y}].insert(it->second);
            }
    }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool has(int x, int y, const std::string& templ) const {
        auto found = cells_.find({x, y});
        return found != cells_.end() && found->second.count(templ);
    }
    bool solid(int x, int y) const {
        for (const char* t : {"tile", "tile_wall", "tile_ledge", "tile_ledge_left", "tile_ledge_right", "fire_thrower"})
            if (has(x, y, t)) return true;
        return false;
    }
    std::vector<std::pair<int, int>> cellsOf(const std::string& templ) const {
        std::vector<std::pair<int, int>> found;
        for (const auto& [at, templates] : cells_)
            if (templates.count(templ)) found.push_back(at);
        return found;
    }
    // The rows where this column is open, top and bottom rows aside: a door in a tower wall.
    std::set<int> openRows(int x) const {
        std::set<int> rows;
        for (int y = 1; y < height() - 1; ++y)
            if (!solid(x, y)) rows.insert(y);
        return rows;
    }

private:
    Image image_;
    std::map<std::pair<int, int>, std::set<std::string>> cells_;
};

class StoreMaps : public ::testing::Test {
protected:
    void SetUp() override {
        json stage = readJson(kAssets / "templates" / "stage.json");
        for (const json& c : stage["components"])
            if (c["type"] == "StageGenerator") generator_ = c;
        ASSERT_TRUE(generator_.is_object());
        for (const json& r : generator_["colorMappings"])
            table_.emplace(std::stoul(r["color"].get<std::string>().substr(1), nullptr, 16), r["prefab"]);
    }
    std::vector<std::pair<std::string, StoreImage>> images(const char* list) {
        std::vector<std::pair<std::string, StoreImage>> out;
        for (const json& name : generator_[list])
            out.emplace_back(name.get<std::string>(), StoreImage(library_.image(name.get<std::string>()), table_));
        return out;
    }

    json generator_;
    std::multimap<unsigned long, std::string> table_;
    SpriteLibrary library_{kAssets};
};

// Whether the box reaches into every one of these rows' cells.
bool covers(int row, Reach reach, const std::set<int>& rows) {
    for (int r : rows)
        if (r - row <= -(reach.below + 0.5) || r - row >= reach.above + 0.5) return false;
    return true;
}

TEST_F(StoreMaps, EveryDoorOfTheMiddlePieceHasALandingOverGroundAndASign) {
    const Reach reach = triggerReach("store_landing_left");
    ASSERT_EQ(reach, triggerReach("store_landing_right"));
    struct Side {
        const char* landing;
        int wall, beside;  // the wall column with the door, and the shaft column next to it
    };
    for (auto& [name, store] : images("storeMaps")) {
        SCOPED_TRACE(name);
        for (Side side : {Side{"store_landing_left", 0, 1}, Side{"store_landing_right", 13, 12}}) {
            SCOPED_TRACE(side.landing);
            std::set<int> door = store.openRows(side.wall);
            ASSERT_GE(door.size(), 2u) << "a door the knight fits through";
            ASSERT_EQ(*door.rbegin() - *door.begin() + 1, static_cast<int>(door.size())) << "one door per wall";
            auto landings = store.cellsOf(side.landing);
            ASSERT_EQ(landings.size(), 1u);
            auto [x, y] = landings[0];
            EXPECT_EQ(x, side.beside) << "the landing stands in the shaft beside the door";
            // its trigger reaches over the whole door, so a knight flying at the door is caught too
            EXPECT_TRUE(covers(y, reach, door)) << "landing in row " << y;
            EXPECT_TRUE(store.solid(side.beside, *door.begin() - 1)) << "a ledge to land on under the landing";
            EXPECT_TRUE(store.solid(side.wall, *door.begin() - 1)) << "the walk goes on over the door's sill";
            bool signed_ = false;
            for (int row : door) signed_ = signed_ || store.has(side.wall, row, "store_sign");
            EXPECT_TRUE(signed_) << "a sign hangs in the door, seen from the shaft";
        }
    }
}

TEST_F(StoreMaps, EveryRoomMeetsEveryDoorAndHoldsAnEntranceOnTheWalkIn) {
    const Reach reach = triggerReach("store_entrance");
    std::set<int> towerDoor;
    for (auto& [name, store] : images("storeMaps")) {
        std::set<int> left = store.openRows(0), right = store.openRows(13);
        EXPECT_EQ(left, right) << name << ": both doors at one height, as the side pieces are one image";
        if (towerDoor.empty()) towerDoor = left;
        EXPECT_EQ(left, towerDoor) << name << ": any room may stand beside any middle piece";
    }
    for (auto& [name, store] : images("stores")) {
        SCOPED_TRACE(name);
        for (int row : towerDoor) EXPECT_FALSE(store.solid(0, row)) << "the room's door is shut in row " << row;
        EXPECT_TRUE(store.solid(0, *towerDoor.begin() - 1) && store.solid(0, *towerDoor.rbegin() + 1))
            << "the room's door is the tower's door, no taller";
        auto entrances = store.cellsOf("store_entrance");
        ASSERT_EQ(entrances.size(), 1u) << "one entrance: a second would start a second visit";
        auto [x, y] = entrances[0];
        // He is held one unit back from where he touches it: from column 1 that is the doorway,
        // which the camera shows both on the room and, after the visit, on the shaft.
        EXPECT_EQ(x, 1) << "the entrance stands just inside the door";
        // Walked in with the controls taken, he must touch it or walk against the far wall for good.
        EXPECT_TRUE(covers(y, reach, towerDoor)) << "entrance in row " << y;
        for (int row : towerDoor) EXPECT_FALSE(store.solid(x, row)) << "the walk in is blocked in row " << row;
        EXPECT_TRUE(store.solid(1, *towerDoor.begin() - 1)) << "a floor under the entrance";
        EXPECT_FALSE(store.cellsOf("store_sign_room").empty()) << "a sign in the room";
    }
}

}  // namespace
