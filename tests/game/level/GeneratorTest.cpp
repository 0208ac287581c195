// The shaft built row by row above the greatest height: walls, floors of two half-floors with
// their ledges and enemies, the flying enemy, the spacing that grows with height, and empty lists.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data/Assets.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/Generator.h"
#include "game/scores/Scoring.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

constexpr int S = 7;         // sideLimitation, as the shaft scene has it
constexpr int kOffset = 14;  // generatingOffset: a first climb to height 1 builds row 15

struct Spawned {
    std::string name;  // the template's root name: ShaftWall, ShaftLedge, Walker, Flyer
    int x, y;
    std::string sprite;
};

// One floor's objects, sorted out by what they are.
struct Floor {
    int row = 0;
    std::vector<Spawned> all;
    std::vector<Spawned> of(const std::string& name, int x) const {
        std::vector<Spawned> out;
        for (const Spawned& s : all)
            if (s.name == name && s.x == x) out.push_back(s);
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.y > b.y; });  // top first
        return out;
    }
    std::vector<Spawned> named(const std::string& name) const {
        std::vector<Spawned> out;
        for (const Spawned& s : all)
            if (s.name == name) out.push_back(s);
        return out;
    }
    // Ledge pieces from the one beside the strip inward, while they stay contiguous.
    int ledgeLength(int firstX, int inward) const {
        int n = 0;
        while (!of("ShaftLedge", firstX + inward * n).empty()) ++n;
        return n;
    }
};

// The real wall and ledge templates and tile sprites; stand-in enemies from the fixtures; a
// Scoring whose maxHeight the test sets by hand (disabled, so no knight is needed).
class GeneratorRig : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        log = std::make_unique<LogCapture>();
        walker = fixtureTemplate("walker");
        flyer = fixtureTemplate("flyer");
        Object& world = engine->create("World");
        scoring = &world.add<Scoring>();
        scoring->enabled = false;
        gen = &world.add<Generator>();
        gen->sideLimitation = S;
        gen->generatingOffset = kOffset;
        gen->differenceBetweenFloors = 6;
        gen->defaultObj = TemplateRef{&engine->module<Assets>().templ("shaft_wall")};
        gen->edgePlatform = TemplateRef{&engine->module<Assets>().templ("shaft_ledge")};
        gen->floors = {sprite("tiles/wall_top")};
        // Without the template's own ledge_1, the first piece shows that it keeps its template sprite.
        gen->edgePlatforms = {sprite("tiles/ledge_0"), sprite("tiles/ledge_2")};
        gen->lastTiles = {sprite("tiles/wall_bottom")};
        gen->floorEnemies = {TemplateRef{walker.get()}};
        gen->flyingEnemies = {TemplateRef{flyer.get()}};
        engine->created(world);
        step();
    }
    void TearDown() override {
        log.reset();
        GameFixture::TearDown();
    }

    Sprite sprite(const char* name) { return engine->module<SpriteLibrary>().sprite(name); }
    static std::unique_ptr<Template> fixtureTemplate(const std::string& name) {
        auto t = std::make_unique<Template>();
        t->name = name;
        t->file = std::string(VS_FIXTURES) + "/shaft/templates/" + name + ".json";
        t->root = readJsonFile(t->file);
        return t;
    }

    // Sets the greatest height, runs one frame and returns what that frame spawned.
    std::vector<Spawned> climbTo(int height) {
        uint64_t before = 0;
        for (Object* o : engine->objects()) before = std::max(before, o->creationIndex);
        scoring->maxHeight = height;
        step();
        std::vector<Spawned> out;
        for (Object* o : engine->objects()) {
            if (o->creationIndex <= before) continue;
            Vec3 p = o->transform.position();
            auto* r = o->get<SpriteRenderer>();
            std::string s = r && r->sprite.valid() ? r->sprite.frame->name : "";
            out.push_back({o->name, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), s});
        }
        return out;
    }

    // The first floor of a fresh climb with this seed, its objects then removed again.
    Floor firstFloor(uint64_t seed) {
        engine->levelRandom().setSeed(seed);  // the level draws from its own source
        gen->maxGeneratedHeight = 0;
        gen->lastGeneratedFloor = 0;
        scoring->maxHeight = 0;
        Floor f;
        f.row = 1 + kOffset;
        f.all = climbTo(1);
        for (Object* o : engine->objects())
            if (o->name != "World") engine->destroy(o);
        step();
        return f;
    }
    std::vector<Floor> floors(int count) {
        std::vector<Floor> out;
        for (int seed = 1; seed <= count; ++seed) out.push_back(firstFloor(static_cast<uint64_t>(seed)));
        return out;
    }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Template> walker, flyer;
    Scoring* scoring = nullptr;
    Generator* gen = nullptr;
};

TEST_F(GeneratorRig, AnUnchangedOrLowerGreatestHeightSpawnsNothing) {
    EXPECT_TRUE(climbTo(0).empty()) << "height 0 at the start";
    EXPECT_FALSE(climbTo(3).empty());
    EXPECT_TRUE(climbTo(3).empty()) << "the same height again";
    EXPECT_TRUE(climbTo(2).empty()) << "a lower one (the score never falls, but the check must hold)";
    EXPECT_EQ(gen->maxGeneratedHeight, 3);
}

TEST_F(GeneratorRig, EveryNewHeightGetsOneWallRowAtTheOffsetOnBothSides) {
    climbTo(1);
    std::vector<Spawned> row = climbTo(2);  // no floor due: 16 - 15 < 6
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].x, -S);
    EXPECT_EQ(row[1].x, S);
    EXPECT_EQ(row[0].y, 2 + kOffset);
    EXPECT_EQ(row[1].y, 2 + kOffset);
    EXPECT_EQ(row[0].sprite, "tiles/wall");
    // A jump of several units in one frame (a slow frame) builds every row it passed: no holes.
    std::vector<Spawned> jump = climbTo(5);
    ASSERT_EQ(jump.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(jump[static_cast<size_t>(i)].y, 3 + i / 2 + kOffset) << i;
    EXPECT_EQ(gen->maxGeneratedHeight, 5);

    // A teleport far up builds a bounded number of rows a frame and catches up over the next ones.
    const int top = 5 + 1000;
    climbTo(top);
    EXPECT_LT(gen->maxGeneratedHeight, top);
    for (int i = 0; i < 40 && gen->maxGeneratedHeight < top; ++i) step();
    EXPECT_EQ(gen->maxGeneratedHeight, top);
}

struct Due {
    const char* name;
    int lastFloor;
    int height;                       // the row built is height + 14
    float multiplier, maxDifficulty;  // difficulty = multiplier × height while below the cap
    bool floorBuilt;
};
void PrintTo(const Due& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class FloorDue : public GeneratorRig, public ::testing::WithParamInterface<Due> {};

TEST_P(FloorDue, AFloorComesWhenTheRowsSinceTheLastReachTheSpacing) {
    const Due& d = GetParam();
    gen->lastGeneratedFloor = d.lastFloor;
    gen->difficultyMultiplier = d.multiplier;
    gen->maxDifficulty = d.maxDifficulty;
    gen->maxGeneratedHeight = d.height - 1;  // the one new row is the one in question
    std::vector<Spawned> made = climbTo(d.height);
    int row = d.height + kOffset;
    EXPECT_EQ(made.size() > 2, d.floorBuilt);
    EXPECT_EQ(gen->lastGeneratedFloor, d.floorBuilt ? row : d.lastFloor);
}

INSTANTIATE_TEST_SUITE_P(Rows, FloorDue,
                         ::testing::Values(Due{"ExactlyTheSpacing", 10, 2, 0, 0, true},  // 16 - 10 == 0 + 6
                                           Due{"OneRowShort", 11, 2, 0, 0, false},       // 16 - 11 == 5
                                           Due{"FarPast", 0, 20, 0, 0, true},
                                           Due{"ExactlyWithDifficulty", 9, 2, 0.5f, 10, true},   // 16 - 9 == 1 + 6
                                           Due{"ShortByTheDifficulty", 10, 2, 0.5f, 10, false},  // 16 - 10 < 1 + 6
                                           Due{"ShortByAFraction", 9, 2, 0.6f, 10, false}),      // 16 - 9 < 1.2 + 6
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneratorRig, DifficultyFollowsHeightUntilTheFirstValueThatReachesTheCap) {
    gen->difficultyMultiplier = 0.3f;
    gen->maxDifficulty = 1.0f;
    struct Row {
        int height;
        float difficulty;
    };
    // Replaced, not added up: 1 then 3 gives 0.9; 4 gives 1.2, past the cap, and it stays.
    for (Row r : {Row{1, 0.3f}, Row{3, 0.9f}, Row{4, 1.2f}, Row{5, 1.2f}, Row{40, 1.2f}}) {
        climbTo(r.height);
        EXPECT_FLOAT_EQ(gen->difficulty, r.difficulty) << "height " << r.height;
    }
}

TEST_F(GeneratorRig, StripsRunFiveToNineTilesWithTheTopAndBottomSpritesAtTheirEnds) {
    std::map<int, int> lengths;
    for (const Floor& f : floors(300)) {
        for (int x : {1 - S, S - 1}) {
            std::vector<Spawned> strip = f.of("ShaftWall", x);
            if (strip.empty()) continue;
            lengths[static_cast<int>(strip.size())]++;
            EXPECT_EQ(strip.front().y, f.row);
            EXPECT_EQ(strip.front().sprite, "tiles/wall_top");
            EXPECT_EQ(strip.back().sprite, "tiles/wall_bottom");
            for (size_t i = 1; i + 1 < strip.size(); ++i) EXPECT_EQ(strip[i].sprite, "tiles/wall");
            for (size_t i = 0; i < strip.size(); ++i) EXPECT_EQ(strip[i].y, f.row - static_cast<int>(i));
        }
    }
    EXPECT_EQ(lengths.begin()->first, 5);
    EXPECT_EQ(lengths.rbegin()->first, 9);
    EXPECT_EQ(lengths.size(), 5u) << "every length from 5 to 9 turns up";
}

TEST_F(GeneratorRig, TheLeftLedgeReachesSixPiecesAndTheRightOnlyFour) {
    std::map<int, int> left, right;
    for (const Floor& f : floors(400)) {
        bool hasLeft = !f.of("ShaftWall", 1 - S).empty();
        bool hasRight = !f.of("ShaftWall", S - 1).empty();
        int l = f.ledgeLength(2 - S, +1);
        int r = f.ledgeLength(S - 2, -1);
        EXPECT_EQ(l > 0, hasLeft);
        EXPECT_EQ(r > 0, hasRight);
        if (hasLeft) {
            left[l]++;
            EXPECT_EQ(f.of("ShaftLedge", 2 - S)[0].sprite, "tiles/ledge_1") << "the first piece keeps its template sprite";
            EXPECT_NE(f.of("ShaftLedge", 3 - S)[0].sprite, "tiles/ledge_1");
        }
        if (hasRight) right[r]++;
        EXPECT_EQ(f.named("ShaftLedge").size(), static_cast<size_t>(l + r)) << "no stray pieces";
        // At this width the longest left ledge ends at x = 0 and the longest right one at x = 2.
        if (hasLeft && hasRight) {
            EXPECT_GE((S - 2 - (r - 1)) - (2 - S + (l - 1)) - 1, 1) << "the knight can always pass";
        }
    }
    EXPECT_EQ(left.begin()->first, 2);
    EXPECT_EQ(left.rbegin()->first, 6);
    EXPECT_EQ(right.begin()->first, 2);
    EXPECT_EQ(right.rbegin()->first, 4);
    // Each further piece is less likely than the one before.
    EXPECT_GT(left[2] + left[3], left[5] + left[6]);
    EXPECT_GT(right[2], right[4]);
}

TEST_F(GeneratorRig, FloorEnemiesStandOnTheFirstLedgePieceOfAHalfFloor) {
    int walkers = 0;
    for (const Floor& f : floors(200)) {
        for (const Spawned& w : f.named("Walker")) {
            ++walkers;
            EXPECT_EQ(w.y, f.row + 1);
            ASSERT_TRUE(w.x == 2 - S || w.x == S - 2) << w.x;
            EXPECT_FALSE(f.of("ShaftWall", w.x < 0 ? 1 - S : S - 1).empty()) << "only on a half-floor that was built";
        }
    }
    EXPECT_GT(walkers, 0);
}

TEST_F(GeneratorRig, WithBothHalfFloorsAbsentOnlyTheFlyingEnemyComes) {
    int bare = 0;
    for (const Floor& f : floors(200)) {
        if (!f.of("ShaftWall", 1 - S).empty() || !f.of("ShaftWall", S - 1).empty()) continue;
        ++bare;
        ASSERT_EQ(f.all.size(), 3u) << "the row's two walls and one flying enemy";
        EXPECT_EQ(f.named("Flyer").size(), 1u);
        EXPECT_EQ(f.named("ShaftWall").size(), 2u);
    }
    EXPECT_GT(bare, 20) << "about one floor in four";
}

TEST_F(GeneratorRig, TheFlyingEnemyFliesFromOneMinusSToSMinusTwoTwoOrThreeRowsUp) {
    std::map<int, int> xs, dys;
    for (const Floor& f : floors(300)) {
        std::vector<Spawned> flyers = f.named("Flyer");
        ASSERT_EQ(flyers.size(), 1u);
        xs[flyers[0].x]++;
        dys[flyers[0].y - f.row]++;
    }
    EXPECT_EQ(xs.begin()->first, 1 - S);
    EXPECT_EQ(xs.rbegin()->first, S - 2) << "never at S - 1";
    EXPECT_EQ(xs.size(), static_cast<size_t>(2 * S - 2));
    EXPECT_EQ(dys.size(), 2u);
    EXPECT_EQ(dys.begin()->first, 2);
    EXPECT_EQ(dys.rbegin()->first, 3);
}

class EmptyList : public GeneratorRig, public ::testing::WithParamInterface<const char*> {
protected:
    void setList(const std::string& name, bool filled) {
        if (name == "floors") gen->floors = filled ? std::vector<Sprite>{sprite("tiles/wall_top")} : std::vector<Sprite>{};
        if (name == "edgePlatforms")
            gen->edgePlatforms = filled ? std::vector<Sprite>{sprite("tiles/ledge_0")} : std::vector<Sprite>{};
        if (name == "lastTiles")
            gen->lastTiles = filled ? std::vector<Sprite>{sprite("tiles/wall_bottom")} : std::vector<Sprite>{};
        if (name == "floorEnemies")
            gen->floorEnemies = filled ? std::vector<TemplateRef>{TemplateRef{walker.get()}} : std::vector<TemplateRef>{};
        if (name == "flyingEnemies")
            gen->flyingEnemies = filled ? std::vector<TemplateRef>{TemplateRef{flyer.get()}} : std::vector<TemplateRef>{};
    }
};

TEST_P(EmptyList, TheFloorStopsWithAnErrorAndTheNextFloorStillComes) {
    const std::string list = GetParam();
    setList(list, false);
    // A seed whose floor reaches a draw from the list (some floors never need it).
    Floor broken;
    for (uint64_t seed = 1; seed < 64 && log->lines.empty(); ++seed) broken = firstFloor(seed);
    ASSERT_EQ(log->lines.size(), 1u) << ::testing::PrintToString(log->lines);
    EXPECT_NE(log->lines[0].find("error: "), std::string::npos);
    EXPECT_NE(log->lines[0].find("'" + list + "' is empty"), std::string::npos) << log->lines[0];
    EXPECT_EQ(broken.of("ShaftWall", -S).size(), 1u) << "what came before the draw stays";
    EXPECT_TRUE(broken.named("Flyer").empty()) << "the floor stopped before its flying enemy";
    EXPECT_EQ(gen->lastGeneratedFloor, broken.row);

    setList(list, true);
    climbTo(1);
    std::vector<Spawned> next = climbTo(7);  // row 21: 21 - 15 == 6
    EXPECT_EQ(gen->lastGeneratedFloor, 7 + kOffset);
    EXPECT_EQ(std::count_if(next.begin(), next.end(), [](auto& s) { return s.name == "Flyer"; }), 1);
    EXPECT_EQ(log->lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lists, EmptyList,
                         ::testing::Values("floors", "edgePlatforms", "lastTiles", "floorEnemies", "flyingEnemies"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
