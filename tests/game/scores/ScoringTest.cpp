// The height score: whole metres climbed, the best ever kept in the stored "meters", and what a
// damaged stored value does.
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/Text.h"
#include "game/GameModules.h"
#include "game/scores/Scoring.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Runs Scoring in a small engine of its own, with a bare object for the knight and a settings file
// chosen by the test. build() has to come first: it writes the file, starts the engine that reads
// it and wires the objects together. climbTo() then moves the knight and runs one frame, in which
// Scoring updates the heights, the best and both texts. storedMeters() reads the file on disk, so
// a test can tell what is shown from what has been written.
constexpr float kStep = 0.02f;  // one physics step per frame

// A stand-in knight, the Scoring and its two texts, in an engine whose data folder starts with
// this settings file (none when null). Log lines are collected from the engine's start on.
class ScoreRig : public GameFixture {
protected:
    void build(const char* settingsFile, int presetHighscore = 0) {
        // The old engine goes first, since a test may build twice and both engines use the same
        // data folder.
        engine.reset();
        log.reset();  // the old capture gives the log back before the new one takes it
        log = std::make_unique<LogCapture>();
        // Must be on disk before the engine is made below. Null writes nothing, so a file from an
        // earlier build would stay in place.
        if (settingsFile) std::ofstream(dataDir() / "settings.json") << settingsFile;
        engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, dataDir(), 1, true});
        knightStandIn = &engine->create("Knight");
        engine->created(*knightStandIn);
        Object& best = engine->create("Best");
        Object& height = engine->create("Height");
        Object& world = engine->create("World");
        scoring = &world.add<Scoring>();
        // The references are set before created() is called for the objects, so Scoring has its
        // knight and texts by its first frame.
        scoring->player = knightStandIn;
        scoring->metersHighScore = &best.add<Text>();
        scoring->meters = &height.add<Text>();
        scoring->highscore = presetHighscore;
        for (Object* o : {&best, &height, &world}) engine->created(*o);
    }
    void TearDown() override {
        // Gives the log back before the base fixture takes its own things down.
        log.reset();
        GameFixture::TearDown();
    }
    void climbTo(float y) {
        knightStandIn->transform.setPosition({0, y, 0});
        step(1, kStep);
    }
    // "meters" as the file on disk holds it; null when absent.
    nlohmann::json storedMeters() {
        std::ifstream in(dataDir() / "settings.json");
        // No file and no "meters" in the file both give a JSON null, so a test can compare before
        // and after without caring which it was.
        if (!in) return nullptr;
        // Throws on text that is not valid JSON, so call this only when the file is known to be
        // readable.
        nlohmann::json file = nlohmann::json::parse(in);
        return file.contains("meters") ? file["meters"] : nlohmann::json();
    }
    std::string bestText() const { return scoring->metersHighScore->text; }
    std::string heightText() const { return scoring->meters->text; }

    std::unique_ptr<LogCapture> log;
    Object* knightStandIn = nullptr;
    Scoring* scoring = nullptr;
};

// presetHighscore is put into Scoring before its first frame; highscore is what must stand there
// afterwards, and logLines how many lines the log holds since the engine started.
struct Stored {
    const char* name;
    const char* settingsFile;
    int presetHighscore;
    int highscore;
    int logLines;
};
void PrintTo(const Stored& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class ScoreStored : public ScoreRig, public ::testing::WithParamInterface<Stored> {};

TEST_P(ScoreStored, TheBestSoFarIsReadAtTheFirstFrame) {
    const Stored& row = GetParam();
    build(row.settingsFile, row.presetHighscore);
    nlohmann::json before = storedMeters();
    // 30 frames, not one, so that a complaint repeated every frame would show up in the line
    // count.
    step(30, kStep);
    EXPECT_EQ(scoring->highscore, row.highscore);
    EXPECT_EQ(bestText(), std::to_string(row.highscore) + "m");
    EXPECT_EQ(static_cast<int>(log->lines.size()), row.logLines) << ::testing::PrintToString(log->lines);
    EXPECT_EQ(storedMeters(), before) << "nothing is written before the score is saved";
}

// The preset 99 must give way to 0 both when nothing is stored and when the stored value is not a
// number; only the second case logs a line.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreStored,
                         ::testing::Values(Stored{"NoFile", nullptr, 0, 0, 0}, Stored{"Absent", R"({"name": "Ada"})", 0, 0, 0},
                                           Stored{"AbsentClearsAnEarlierValue", nullptr, 99, 0, 0},
                                           Stored{"Number", R"({"meters": 37})", 0, 37, 0},
                                           Stored{"NotANumber", R"({"meters": "lots"})", 0, 0, 1},
                                           Stored{"NotANumberClearsAnEarlierValue", R"({"meters": "lots"})", 99, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Height {
    const char* name;
    float y;
    int current, max;
};
void PrintTo(const Height& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class ScoreHeight : public ScoreRig, public ::testing::WithParamInterface<Height> {};

// The fraction is dropped, not rounded down: -0.99 gives 0, where rounding down would give -1.
TEST_P(ScoreHeight, CountsWholeMetresTowardZero) {
    build(nullptr);
    climbTo(GetParam().y);
    EXPECT_EQ(scoring->currentHeight, GetParam().current);
    EXPECT_EQ(scoring->maxHeight, GetParam().max);
    EXPECT_EQ(heightText(), std::to_string(GetParam().max) + "m");
}

// The highest point starts at 0, so a height of -1 shows as the current height but leaves the
// maximum, and the text, at 0.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreHeight,
                         ::testing::Values(Height{"JustBelowOne", 0.99f, 0, 0}, Height{"JustAboveMinusOne", -0.99f, 0, 0},
                                           Height{"MinusOne", -1.0f, -1, 0}, Height{"Seven", 7.0f, 7, 7},
                                           Height{"TwelveAndABit", 12.9f, 12, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Beat {
    const char* name;
    float y;
    int highscore;
    bool broken;
};
void PrintTo(const Beat& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class ScoreBeat : public ScoreRig, public ::testing::WithParamInterface<Beat> {};

TEST_P(ScoreBeat, OnlyPassingTheStoredBestBreaksIt) {
    build(R"({"meters": 10})");
    climbTo(GetParam().y);
    EXPECT_EQ(scoring->highscore, GetParam().highscore);
    EXPECT_EQ(scoring->brokenHighscore, GetParam().broken);
    EXPECT_EQ(bestText(), std::to_string(GetParam().highscore) + "m");
}

INSTANTIATE_TEST_SUITE_P(Rows, ScoreBeat,
                         ::testing::Values(Beat{"Below", 9.5f, 10, false}, Beat{"Equal", 10.9f, 10, false},
                                           Beat{"OneMore", 11.0f, 11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreRig, AFallKeepsTheRunsBest) {
    build(R"({"meters": 20})");
    // 12.9 counts as 12. The fall to 3 changes the current height only, and the stored 20 was
    // never reached, so the best text keeps it.
    climbTo(12.9f);
    climbTo(3.0f);
    EXPECT_EQ(scoring->currentHeight, 3);
    EXPECT_EQ(scoring->maxHeight, 12);
    EXPECT_EQ(heightText(), "12m");
    EXPECT_EQ(bestText(), "20m");
}

struct Save {
    const char* name;
    const char* settingsFile;
    float y;
    int saved;
};
void PrintTo(const Save& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class ScoreSave : public ScoreRig, public ::testing::WithParamInterface<Save> {};

TEST_P(ScoreSave, WritesTheBestEachTimeItIsSaved) {
    build(GetParam().settingsFile);
    // This may be a number, a null or the text "lots"; comparing JSON values covers all three.
    nlohmann::json before = storedMeters();
    climbTo(GetParam().y);
    EXPECT_EQ(storedMeters(), before) << "not before SaveScore";
    scoring->SaveScore();
    EXPECT_EQ(storedMeters(), GetParam().saved);
    // A second save must change nothing: the value is written again, not added.
    scoring->SaveScore();
    EXPECT_EQ(storedMeters(), GetParam().saved) << "saved twice";
}

// A climb to 12 replaces a stored 10 but not a stored 20. Text in place of a number counts as 0,
// so even 5 replaces it.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreSave,
                         ::testing::Values(Save{"FirstEver", nullptr, 3.2f, 3}, Save{"Beaten", R"({"meters": 10})", 12.9f, 12},
                                           Save{"NotBeaten", R"({"meters": 20})", 12.9f, 20},
                                           Save{"NotANumberIsReplaced", R"({"meters": "lots"})", 5.0f, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreRig, TheBestIsStoredAsItIsBeatenTenMetresAtATime) {
    build(R"({"meters": 5})");
    struct Row {
        float y;
        int stored;
    };
    // Beaten at 6 m, but written only with each new whole ten: a write is a file write.
    const Row rows[] = {{9.5f, 5}, {10.2f, 10}, {15.0f, 10}, {12.0f, 10}, {23.4f, 23}, {27.0f, 23}};
    // 9.5 beats the stored 5 but stays below ten, so nothing is written. 10.2 writes 10, and 15 is
    // still in the same ten. 23.4 writes the 23 reached, not 20, and 27 waits because it shares
    // that ten.
    for (const Row& row : rows) {
        climbTo(row.y);
        EXPECT_EQ(storedMeters(), row.stored) << "at " << row.y;
    }
    // SaveBest() does not wait for the next ten: the 27 held in memory goes to the file.
    scoring->SaveBest();  // the program ends mid-climb
    EXPECT_EQ(storedMeters(), 27);

    // Starts over in the same folder, with a new file written over the 27.
    build(R"({"meters": 50})");
    climbTo(12.0f);
    scoring->SaveBest();
    EXPECT_EQ(storedMeters(), 50) << "a run below the best stores nothing";
}

TEST_F(ScoreRig, ADamagedFileNeverLowersTheBest) {
    // The main file holds one unreadable value beside its best; the older backup holds less.
    std::ofstream(dataDir() / "settings.json.bak") << R"({"meters": 400})";
    // -1e999 is too large for a double, so a strict parse rejects the whole file. The 500 beside
    // it must still be found; falling back to the backup would lower the best to 400.
    build(R"({"meters": 500, "ratio": -1e999})");
    step(1, kStep);
    EXPECT_EQ(scoring->highscore, 500);
    scoring->SaveScore();
    // storedMeters() parses strictly, so this also shows that the save left a readable file.
    EXPECT_EQ(storedMeters(), 500);
}

}  // namespace
