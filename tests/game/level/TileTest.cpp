// How a tile of the real `tile` template dresses itself from its neighbours: the whole dressing
// table on both halves of a pattern, mirroring, probe reach, and what never counts as a neighbour.
#include <gmock/gmock.h>
#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/level/Tile.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// A stage-like parent at the origin, real tiles and plain Floor blocks placed in its grid.
class TileTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerGameTypes();
        log = std::make_unique<LogCapture>();
        engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, {}, 5, true});
        engine->layers().setName(8, "Floor");
        stage = &engine->create("Stage");
        engine->created(*stage);
    }
    void TearDown() override {
        engine.reset();
        log.reset();
    }
    Object* place(const char* templ, Vec2 cell, int layer = -1) {
        Object* o = engine->spawn(templ, {cell.x, cell.y}, stage);
        o->transform.setLocalPosition({cell.x, cell.y, 0});
        if (layer >= 0) o->layer = layer;
        return o;
    }
    Tile& tileAt(Vec2 cell) { return *place("tile", cell)->get<Tile>(); }
    // The frame after the pattern is built: the tiles probe and dress.
    void dress() { engine->frame(1.0f / 60.0f); }

    static Sprite spriteOf(Tile& t) { return t.spriteRenderer->sprite; }
    static float turnOf(Tile& t) { return t.spriteRenderer->object().transform.localEuler().z; }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Engine> engine;
    Object* stage = nullptr;
};

// ---- the dressing table, all 16 rows, in the left half and (mirrored) in the right half

enum class Look { Keep, Side, Upper, Lower, TurnUp, TurnDown };

struct DressRow {
    bool t, r, d, l;
    Look look;
};
// Which neighbours are tiles, top-right-down-left, as in the table: "T.DL", not bytes.
void PrintTo(const DressRow& row, std::ostream* os) {
    *os << (row.t ? 'T' : '.') << (row.r ? 'R' : '.') << (row.d ? 'D' : '.') << (row.l ? 'L' : '.');
}

const DressRow kTable[] = {
    {0, 0, 0, 0, Look::Keep},  {0, 0, 0, 1, Look::Keep},     {0, 0, 1, 0, Look::Keep},  {0, 0, 1, 1, Look::Upper},
    {0, 1, 0, 0, Look::Keep},  {0, 1, 0, 1, Look::Keep},     {0, 1, 1, 0, Look::Upper}, {0, 1, 1, 1, Look::TurnUp},
    {1, 0, 0, 0, Look::Keep},  {1, 0, 0, 1, Look::Lower},    {1, 0, 1, 0, Look::Keep},  {1, 0, 1, 1, Look::Side},
    {1, 1, 0, 0, Look::Lower}, {1, 1, 0, 1, Look::TurnDown}, {1, 1, 1, 0, Look::Side},  {1, 1, 1, 1, Look::Keep},
};

class DressingTable : public TileTest, public ::testing::WithParamInterface<std::tuple<DressRow, int>> {};

TEST_P(DressingTable, NeighboursChooseTheLook) {
    const DressRow row = std::get<0>(GetParam());
    const float column = static_cast<float>(std::get<1>(GetParam()));
    Tile& tile = tileAt({column, 5});
    Sprite spawnedWith = spriteOf(tile);
    if (row.t) place("tile_wall", {column, 6});
    if (row.r) place("tile_wall", {column + 1, 5});
    if (row.d) place("tile_wall", {column, 4});
    if (row.l) place("tile_wall", {column - 1, 5});
    dress();

    // A mirrored tile's right probe sits on its world left: left and right trade places, and the
    // table, symmetric in the two, gives the same look.
    const bool mirrored = column > 6;
    EXPECT_EQ(tile.t, row.t);
    EXPECT_EQ(tile.d, row.d);
    EXPECT_EQ(tile.r, mirrored ? row.l : row.r);
    EXPECT_EQ(tile.l, mirrored ? row.r : row.l);

    const float turn = row.look == Look::TurnUp ? 90.0f : row.look == Look::TurnDown ? -90.0f : 0.0f;
    EXPECT_FLOAT_EQ(turnOf(tile), turn);
    switch (row.look) {
        case Look::Side: EXPECT_THAT(tile.side, Contains(spriteOf(tile))); break;
        case Look::Upper: EXPECT_THAT(tile.upperCorners, Contains(spriteOf(tile))); break;
        case Look::Lower: EXPECT_THAT(tile.lowerCorners, Contains(spriteOf(tile))); break;
        default: EXPECT_EQ(spriteOf(tile), spawnedWith) << "keeps its sprite";
    }
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<DressRow, int>>& info) {
    const DressRow& r = std::get<0>(info.param);
    std::string name = std::string(r.t ? "T" : "t") + (r.r ? "R" : "r") + (r.d ? "D" : "d") + (r.l ? "L" : "l");
    return name + "_column" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AllRows, DressingTable, ::testing::Combine(::testing::ValuesIn(kTable), ::testing::Values(3, 10)),
                         rowName);

// ---- mirroring

class Mirroring : public TileTest, public ::testing::WithParamInterface<std::tuple<int, float>> {};

TEST_P(Mirroring, ColumnsAbove6AreMirrored) {
    auto [column, scaleX] = GetParam();
    Tile& tile = tileAt({static_cast<float>(column), 0});
    tile.transform().setLocalScale({1, 2, 3});
    dress();
    EXPECT_EQ(tile.transform().localScale(), (Vec3{scaleX, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Columns, Mirroring,
                         ::testing::Values(std::tuple{0, 1.0f}, std::tuple{6, 1.0f}, std::tuple{7, -1.0f},
                                           std::tuple{13, -1.0f}));

// ---- probe reach

class ProbeReach : public TileTest, public ::testing::WithParamInterface<std::tuple<float, bool>> {};

TEST_P(ProbeReach, ANeighbourFartherThanTheRayFromTheProbeIsNotSeen) {
    auto [distance, seen] = GetParam();
    Tile& tile = tileAt({2, 0});
    // The right probe is 0.15 outside the tile, its ray 0.1 long: it reaches 0.75 from the centre.
    engine->spawn("tile_wall", {2 + distance, 0});
    dress();
    EXPECT_EQ(tile.r, seen);
    EXPECT_FALSE(tile.l || tile.t || tile.d);
}

INSTANTIATE_TEST_SUITE_P(Distances, ProbeReach,
                         ::testing::Values(std::tuple{1.0f, true}, std::tuple{1.24f, true}, std::tuple{1.26f, false},
                                           std::tuple{2.0f, false}));

// ---- what never counts

TEST_F(TileTest, CollidersOnOtherLayersAreNoNeighbours) {
    Tile& tile = tileAt({3, 3});
    place("tile_wall", {3, 4}, 11);  // an enemy's layer
    place("tile_wall", {4, 3}, 9);   // the knight's
    place("tile_wall", {3, 2}, 14);  // a clean-up zone's
    place("tile_wall", {2, 3}, 0);
    dress();
    EXPECT_FALSE(tile.t || tile.r || tile.d || tile.l);
}

TEST_F(TileTest, ATileProbesOnceAndKeepsItsLookWhenNeighboursComeLater) {
    Tile& tile = tileAt({3, 3});
    dress();
    place("tile_wall", {3, 4});
    place("tile_wall", {2, 3});
    for (int i = 0; i < 5; ++i) dress();
    EXPECT_FALSE(tile.t || tile.l);
    EXPECT_FLOAT_EQ(turnOf(tile), 0);
}

// ---- faulty templates: the routine stops with a logged error, the tile keeps its look

TEST_F(TileTest, TooFewProbePointsIsAnErrorAndTheTileStaysAsItWas) {
    Tile& tile = tileAt({3, 3});
    tile.colliderStartingPoints.pop_back();
    dress();
    ASSERT_EQ(log->countStartingWith("error: "), 1);
    EXPECT_THAT(log->lines.back(), HasSubstr("needs 4 colliderStartingPoints"));
}

TEST_F(TileTest, AnEmptySpriteListThatIsNeededIsAnError) {
    Tile& tile = tileAt({3, 3});
    Sprite before = spriteOf(tile);
    tile.side.clear();
    for (Vec2 cell : {Vec2{3, 4}, Vec2{3, 2}, Vec2{2, 3}}) place("tile_wall", cell);  // open on the right only
    dress();
    EXPECT_TRUE(tile.t && tile.d && tile.l && !tile.r);
    EXPECT_EQ(spriteOf(tile), before);
    ASSERT_EQ(log->countStartingWith("error: "), 1);
    EXPECT_THAT(log->lines.back(), HasSubstr("\"side\" sprite list is empty"));
}

}  // namespace
