// How one stage object turns an image into objects: exact colours, transparency, several records,
// the height gate, and faulty images; then the real stage template's images and colour table.
#include <gmock/gmock.h>
#include <ostream>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Sprite.h"
#include "tests/game/level/PatternFixture.h"

using namespace vs;
using namespace vs::test;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

// Matching is exact, so dividing each byte by 255 has to give the very floats that a loaded image
// holds for the same byte.
Color rgba(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
const Color kMarker = rgba(0x10, 0x20, 0x30, 0xff);  // the colour of 'm' in the test images

// A bare stage object of the fixture tower, its pattern size set to the image it is given.
class StageTest : public PatternFixture {
protected:
    // Fitting the generator's pattern size to the image lets a tiny test image pass the size
    // check; tests of that check set the size again afterwards. The size is changed only after
    // startPending, so the generator's own first pattern is built at its normal size. The engine
    // owns the returned stage.
    StageGenerator& stage(const std::string& image, Vec3 at = {0, 0}) {
        engine->startPending();  // the generator finds its Scoring (and builds its own first pattern)
        Object* o = engine->spawn("bare_stage", at);
        auto* s = o->get<StageGenerator>();
        s->patternGenerator = &generator();
        s->maps = {engine->module<SpriteLibrary>().image("patterns/" + image)};
        generator().patternWidth = s->maps[0].width();
        generator().patternHeight = s->maps[0].height();
        return *s;
    }
    // The default minHeight of 0 leaves the record open from the start, since a greatest height of
    // 0 already meets it.
    ColorToPrefab record(Color c, const char* templ, float minHeight = 0) {
        return {c, {&engine->module<Assets>().templ(templ)}, minHeight};
    }
    // These are object names, not template names: the template "mark" gives "Mark" and "mark_b"
    // gives "MarkB".
    std::vector<std::string> built(const StageGenerator& s) {
        std::vector<std::string> names;
        for (Object* child : s.object().transform.children()) names.push_back(child->name);
        return names;
    }
};

// ---- exact colours

struct ColourRow {
    const char* what;
    Color recordColour;
    bool spawns;
};
void PrintTo(const ColourRow& row, std::ostream* os) { *os << row.what; }  // readable, not bytes, in test listings

class ColourMatch : public StageTest, public ::testing::WithParamInterface<ColourRow> {};

// Each failing row is one byte step off in a single channel, so even a small tolerance, or a
// channel left out of the comparison, would spawn a marker. The two false arguments select the
// list "maps"; true, false selects "storeMaps" and true, true selects "stores".
TEST_P(ColourMatch, OnlyAnExactColourSpawns) {
    StageGenerator& s = stage("one");
    s.colorMappings = {record(GetParam().recordColour, "mark")};
    s.getMapAndGeneratePattern(false, false);
    EXPECT_EQ(built(s).size(), GetParam().spawns ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Channels, ColourMatch,
                         ::testing::Values(ColourRow{"exact", kMarker, true},
                                           ColourRow{"red", rgba(0x11, 0x20, 0x30, 0xff), false},
                                           ColourRow{"green", rgba(0x10, 0x21, 0x30, 0xff), false},
                                           ColourRow{"blue", rgba(0x10, 0x20, 0x2f, 0xff), false},
                                           ColourRow{"alpha", rgba(0x10, 0x20, 0x30, 0xfe), false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The record equals the clear pixel in all four channels, so colour matching alone would spawn it;
// alpha 0 has to be ruled out first.
TEST_F(StageTest, ATransparentPixelNeverSpawnsEvenWithATransparentRecord) {
    StageGenerator& s = stage("clear");
    s.colorMappings = {record({0, 0, 0, 0}, "mark")};
    s.getMapAndGeneratePattern(false, false);
    EXPECT_TRUE(built(s).empty());
    EXPECT_TRUE(log->lines.empty()) << "an empty cell is no unknown colour";
}

// A pixel's place is added to the stage's position: from (2, 40), pixel (0, 0) lands at (2, 40)
// and pixel (1, 0) at (3, 40). The order in which the objects are made is deliberately not
// checked.
TEST_F(StageTest, EveryRecordOfAColourSpawnsItsOwnObjectAtThePixel) {
    StageGenerator& s = stage("pair", {2, 40});
    s.colorMappings = {record(kMarker, "mark"), record(rgba(0x40, 0x50, 0x60, 0xff), "elite"), record(kMarker, "mark_b")};
    s.getMapAndGeneratePattern(false, false);
    EXPECT_THAT(built(s), UnorderedElementsAre("Mark", "MarkB", "Elite"));
    for (Object* child : s.object().transform.children()) {
        Vec3 expected = child->name == "Elite" ? Vec3{3, 40} : Vec3{2, 40};
        EXPECT_EQ(child->transform.position(), expected) << child->name;
    }
}

// ---- the height gate reads the knight's greatest height, not the pattern's

struct GateRow {
    float minHeight;
    int knightReached;
    // Where the stage stands. It varies to show that it has no say in the outcome: at 10000 with
    // nothing climbed, the fallback is still spawned.
    float patternAt;
    const char* spawned;
};
void PrintTo(const GateRow& row, std::ostream* os) {
    *os << "minHeight " << row.minHeight << ", reached " << row.knightReached;
}  // readable, not bytes, in test listings

class HeightGate : public StageTest, public ::testing::WithParamInterface<GateRow> {};

// The limit is inclusive: with minHeight 150, a greatest height of 149 gives the fallback and 150
// gives the record's own template.
TEST_P(HeightGate, BelowMinHeightTheFallbackTemplateIsSpawned) {
    StageGenerator& s = stage("one", {-6.5f, GetParam().patternAt});
    s.colorMappings = {record(kMarker, "elite", GetParam().minHeight)};
    s.defaultPrefab = record(kMarker, "plain", 1e9f);  // its own minHeight is never consulted
    // The height is read when the pattern is built, so it has to be set before the call below.
    scoring().maxHeight = GetParam().knightReached;
    s.getMapAndGeneratePattern(false, false);
    EXPECT_THAT(built(s), UnorderedElementsAre(GetParam().spawned));
}

INSTANTIATE_TEST_SUITE_P(Heights, HeightGate,
                         ::testing::Values(GateRow{150, 149, 144, "Plain"}, GateRow{150, 150, 144, "Elite"},
                                           GateRow{150, 0, 10000, "Plain"},  // built far above the knight
                                           GateRow{0, 0, 0, "Elite"}));

// ---- faulty images: a warning naming the file and pixel, nothing built, no crash

struct FaultRow {
    const char* image;
    const char* list;  // which list holds it
    // The size the generator expects, which may differ from the image's real size.
    int patternWidth, patternHeight;
    // Left empty when the image must load without a log line.
    std::vector<std::string> warning;  // parts of the one warning line
    // Objects built in one pass; the test makes two.
    size_t built;
};
void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.image; }  // readable, not bytes, in test listings

class FaultyImage : public StageTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(FaultyImage, WarnsOnceAndBuildsWhatItCan) {
    StageGenerator& s = stage("one");
    // stage() has just fitted the size to "one", so the row's size must be set after it.
    generator().patternWidth = GetParam().patternWidth;
    generator().patternHeight = GetParam().patternHeight;
    Image image = engine->module<SpriteLibrary>().image(std::string("patterns/") + GetParam().image);
    bool side = std::string(GetParam().list) == "stores";
    // Clearing first leaves the tested image as the only entry, and keeps "maps" empty when the
    // image goes into "stores".
    s.maps.clear();
    (side ? s.stores : s.maps) = {image};
    s.colorMappings = {record(kMarker, "mark")};
    // A second pass adds to the children of the first instead of replacing them, which is why the
    // count below is doubled. For "mixed" that makes 4 objects but still one warning.
    for (int pass = 0; pass < 2; ++pass) s.getMapAndGeneratePattern(side, side);
    EXPECT_EQ(built(s).size(), 2 * GetParam().built);
    if (GetParam().warning.empty()) {
        EXPECT_TRUE(log->lines.empty());
        return;
    }
    ASSERT_EQ(log->lines.size(), 1u) << "one warning however often the image is used";
    for (const std::string& part : GetParam().warning) EXPECT_THAT(log->lines[0], HasSubstr(part));
    EXPECT_TRUE(log->lines[0].starts_with("warning: ")) << log->lines[0];
}

// A wrong size stops the whole image, while an unknown colour costs only its own pixel: "mixed"
// still builds 2 of its 3. "narrow" appears in both lists, 0 objects as a map and 13 as a side
// piece, so the list is part of the test name to keep the names unique.
INSTANTIATE_TEST_SUITE_P(
    Images, FaultyImage,
    ::testing::Values(
        FaultRow{"narrow", "maps", 14, 16, {"patterns/narrow.png", "13x16", "14x16", "pixel (13, 0) is missing"}, 0},
        FaultRow{"short", "maps", 14, 16, {"patterns/short.png", "14x15", "pixel (0, 15) is missing"}, 0},
        FaultRow{"mixed", "maps", 3, 1, {"patterns/mixed.png", "#ff00ffff", "pixel (1, 0)", "matches no record"}, 2},
        // a side piece may reach out from the tower as far as it likes, but must be as high
        FaultRow{"narrow", "stores", 14, 16, {}, 13},
        FaultRow{"short", "stores", 14, 16, {"patterns/short.png", "pixel (0, 15) is missing"}, 0}),
    [](const auto& info) { return std::string(info.param.image) + "_in_" + info.param.list; });

TEST_F(StageTest, AnEmptyListThrowsAClearError) {
    StageGenerator& s = stage("one");
    try {
        // Asks for "storeMaps", which stage() does not fill. FAIL returns from the test instead of
        // throwing, so the catch below sees only the generator's own error.
        s.getMapAndGeneratePattern(true, false);
        FAIL() << "an empty storeMaps list must stop the pattern";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"storeMaps\" is empty"));
    }
}

TEST_F(StageTest, AListEntryWithoutAnImageWarnsAndBuildsNothing) {
    StageGenerator& s = stage("one");
    // Unlike an empty list, an entry without an image is no reason to throw: the call returns
    // normally and leaves a warning. The pattern size is still that of "one".
    s.maps = {Image{}};
    s.colorMappings = {record(kMarker, "mark")};
    s.getMapAndGeneratePattern(false, false);
    EXPECT_TRUE(built(s).empty());
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_THAT(log->lines[0], HasSubstr("entry 0 of \"maps\" names no image"));
}

// ---- the real content: every image fits the tower and every colour has a record

TEST(PatternContent, EveryImageFitsTheTowerAndEveryColourHasARecord) {
    namespace fs = std::filesystem;
    const fs::path assets = VS_SOURCE_ASSETS;
    nlohmann::json stage;
    std::ifstream(assets / "templates" / "stage.json") >> stage;
    nlohmann::json gen;
    for (const auto& c : stage["components"])
        if (c["type"] == "StageGenerator") gen = c;
    ASSERT_TRUE(gen.is_object()) << "the stage template carries a StageGenerator";

    // Skips the '#' and reads eight hex digits as one number, so "#10203040" becomes 0x10203040,
    // the same layout prefabAt builds from a pixel.
    auto colourOf = [](const std::string& hex) {
        return std::stoul(hex.substr(1), nullptr, 16);  // #rrggbbaa
    };
    // A colour may have several records; the last one listed is kept here, while the file check
    // below covers each record.
    std::map<unsigned long, std::string> templateOf;
    for (const auto& r : gen["colorMappings"]) {
        templateOf[colourOf(r["color"])] = r["prefab"];
        EXPECT_TRUE(fs::exists(assets / "templates" / (r["prefab"].get<std::string>() + ".json"))) << r["prefab"];
    }
    // Templates that close a column of the shaft. Anything else, an empty cell included, counts as
    // open in the gap check, so a new blocking tile has to be added here.
    const std::set<std::string> solid = {"tile",        "tile_wall", "tile_ledge", "tile_ledge_left", "tile_ledge_right",
                                         "fire_thrower"};
    // A fire thrower may take the place of a wall tile in the outer columns.
    const std::set<std::string> wall = {"tile_wall", "fire_thrower"};

    SpriteLibrary library(assets);
    for (const char* list : {"maps", "openingMaps", "storeMaps", "stores"}) {
        // A missing key reads as null, which also counts as empty, so a renamed list fails here
        // instead of passing with nothing checked.
        ASSERT_FALSE(gen[list].empty()) << list;
        for (const auto& name : gen[list]) {
            Image image = library.image(name.get<std::string>());
            SCOPED_TRACE(name.get<std::string>());
            const bool side = std::string(list) == "stores";
            EXPECT_EQ(image.height(), 16);
            if (!side) {
                EXPECT_EQ(image.width(), 14);
            }
            // Returns an empty string for a clear cell and "?" for a colour without a record, so
            // the caller can tell the two apart.
            auto prefabAt = [&](int x, int y) -> std::string {
                Color c = image.pixel(x, y);
                if (c.a == 0) return "";
                // Adding a half before cutting off the fraction undoes the division by 255: a
                // channel that comes back as 15.9999 still gives 16.
                auto byte = [](float v) { return static_cast<unsigned long>(v * 255.0f + 0.5f); };
                // The bytes are already unsigned long, so shifting a red of 0xff by 24 does not
                // overflow an int.
                unsigned long key = byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
                auto found = templateOf.find(key);
                return found == templateOf.end() ? "?" : found->second;
            };
            for (int y = 0; y < image.height(); ++y) {
                int longestGap = 0, gap = 0;
                for (int x = 0; x < image.width(); ++x) {
                    std::string prefab = prefabAt(x, y);
                    EXPECT_NE(prefab, "?") << "pixel (" << x << ", " << y << ") has a colour no record has";
                    // Only the inner columns count towards the gap, since 0 and 13 belong to the
                    // walls. One solid tile in column 5 leaves runs of 4 and 7, so the longest gap
                    // is 7.
                    if (x >= 1 && x <= 12) {
                        gap = solid.count(prefab) ? 0 : gap + 1;
                        longestGap = std::max(longestGap, gap);
                    }
                }
                // Side pieces stand beside the shaft, so only their height and colours matter.
                if (side) continue;
                // the knight, about one unit across, is thrown sideways as well as up: never seal the shaft
                EXPECT_GE(longestGap, 3) << "row " << y << " leaves no gap three tiles wide";
                // "storeMaps" is exempt from the wall rule: a store's shaft has side pieces to its
                // left and right.
                if (std::string(list) == "maps" || std::string(list) == "openingMaps") {
                    EXPECT_TRUE(wall.count(prefabAt(0, y)) && wall.count(prefabAt(13, y)))
                        << "row " << y << ": columns 0 and 13 are the tower walls";
                }
            }
        }
    }
}

}  // namespace
