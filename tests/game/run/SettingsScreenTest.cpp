// The settings screen: stored values and their bad forms, what each option changes in the game,
// and that the values survive a restart.
#include <fstream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/Text.h"
#include "game/GameModules.h"
#include "game/camera/CameraControl.h"
#include "game/run/SettingsScreen.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Writes a settings file, launches the engine on it and works the settings screen of the gameplay
// scene, then reads the outcome from the audio module, camera, controls, sprites or log. The tests
// share one data directory path: load() writes settings.json there and goes through restart(),
// which replaces the engine, so a value can carry over only through what is on disk. The parameter
// rows cover stored values, the single tests cover steps, toggles and their effect in play.
// References from helpers such as screen() end with their engine, so fetch them again after load()
// or restart().
class SettingsScreenTest : public GameFixture {
protected:
    void load(const std::string& settingsJson = "{}") {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before restart() reads it. Opening truncates, so nothing from an earlier load()
        // stays behind.
        std::ofstream(dataDir() / "settings.json") << settingsJson;
        restart();
    }
    // A new launch on the same saves.
    void restart() {
        // The old engine must be gone before the new one opens the same directory. The assignment
        // below alone would build the new engine while the old one still lived.
        engine.reset();
        engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, dataDir(), 1, true});
        engine->loadSceneNow("gameplay");
        engine->startPending();
        step();
    }
    SettingsScreen& screen() { return *object("World").get<SettingsScreen>(); }
    Audio& audio() { return engine->module<Audio>(); }
    OnScreenControl& control(const char* name) { return *object(name).get<OnScreenControl>(); }
};

struct StoredCase {
    const char* name;
    const char* json;  // the stored settings file
    const char* key;
    int expected;  // the value in use
    int warnings;  // lines starting "warning: settings:"
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }  // names, not bytes, in test listings

class StoredValues : public SettingsScreenTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ValidValuesHoldAndBadOnesFallBackWithOneWarning) {
    const StoredCase& c = GetParam();
    // Capture has to begin before load(), or a warning given during the launch would be missed.
    LogCapture log;
    load(c.json);
    EXPECT_EQ(screen().value(c.key), c.expected);
    // A second read and a visit to the screen repeat the lookup. The count below must still be 1
    // for a bad value, so warning on each read would fail.
    screen().value(c.key);
    screen().Open();
    screen().Close();
    EXPECT_EQ(log.countStartingWith("warning: settings: \"" + std::string(c.key) + "\""), c.warnings);
}

// A bad value gives the key's default and is not clamped: -30 for controlSize becomes 100, not the
// low end of its range. Defaults differ by key, so a bad shake gives 1 and a bad reducedFlashes
// gives 0.
INSTANTIATE_TEST_SUITE_P(Rows, StoredValues,
                         ::testing::Values(StoredCase{"Absent", "{}", "musicVolume", 100, 0},
                                           StoredCase{"InRange", R"({"musicVolume": 40})", "musicVolume", 40, 0},
                                           StoredCase{"Edge", R"({"effectsVolume": 0})", "effectsVolume", 0, 0},
                                           StoredCase{"TooLoud", R"({"musicVolume": 250})", "musicVolume", 100, 1},
                                           StoredCase{"Negative", R"({"controlSize": -30})", "controlSize", 100, 1},
                                           StoredCase{"Text", R"({"shake": "yes"})", "shake", 1, 1},
                                           StoredCase{"NotABool", R"({"reducedFlashes": 3})", "reducedFlashes", 0, 1},
                                           StoredCase{"Fraction", R"({"controlOpacity": 55.5})", "controlOpacity", 100, 1},
                                           StoredCase{"PixelPerfectOff", R"({"pixelPerfect": 0})", "pixelPerfect", 0, 0},
                                           StoredCase{"PixelPerfectNotABool", R"({"pixelPerfect": 2})", "pixelPerfect", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsScreenTest, StepsStayInRangeAndSurviveARestart) {
    load();
    // A step is 10, so ten steps take 100 down to 0 and the other five must leave it there.
    for (int i = 0; i < 15; ++i) screen().Step("musicVolume", -1);
    EXPECT_EQ(screen().value("musicVolume"), 0);
    screen().Step("effectsVolume", -1);
    screen().Step("controlSize", 1);
    screen().Toggle("shake");
    screen().Toggle("fullscreen");
    EXPECT_EQ(screen().value("vibration"), 1) << "a phone buzzes on a hit and a kill by default";
    screen().Toggle("vibration");
    EXPECT_EQ(audio().groupVolume(Audio::Group::Music), 0.0f);
    // The stored percentage reaches the audio module as a fraction: 100 less one step is 90, heard
    // as 0.9.
    EXPECT_FLOAT_EQ(audio().groupVolume(Audio::Group::Effects), 0.9f);
    screen().Open();
    EXPECT_EQ(object("MusicVolumeValue").get<Text>()->text, "0%");
    EXPECT_EQ(object("ShakeToggle").transform.children().front()->get<Text>()->text, "Off");

    // Calling load() here would overwrite the file with {} and lose the values under test.
    restart();
    EXPECT_EQ(screen().value("musicVolume"), 0);
    EXPECT_EQ(screen().value("effectsVolume"), 90);
    EXPECT_EQ(screen().value("controlSize"), 110);
    EXPECT_EQ(screen().value("shake"), 0);
    EXPECT_EQ(screen().value("fullscreen"), 1);
    EXPECT_EQ(screen().value("vibration"), 0);
    EXPECT_EQ(audio().groupVolume(Audio::Group::Music), 0.0f) << "applied at the start";
    EXPECT_FALSE(object("CameraRig").get<CameraControl>()->shakeMoves);
}

TEST_F(SettingsScreenTest, ControlSizeAndOpacityScaleTheLayoutsOwn) {
    load();
    startRun();
    step();
    // Copies taken before the steps, while both options stand at 100, so they hold the layout's
    // own measures. Two steps up then make 1.2 times the size, five down half the opacity.
    Vec2 size = control("LeftControl").size;
    float alpha = control("LeftControl").color.a;
    screen().Step("controlSize", 2);
    screen().Step("controlOpacity", -5);
    EXPECT_FLOAT_EQ(control("LeftControl").size.x, size.x * 1.2f);
    // The baseline alpha came from the left control, so this also needs both controls to have the
    // same opacity in the layout.
    EXPECT_FLOAT_EQ(control("RightControl").color.a, alpha * 0.5f);
}

TEST_F(SettingsScreenTest, ShakeOffRunsItsCourseWithoutMovingTheCamera) {
    load(R"({"shake": 0})");
    CameraControl& cam = *object("CameraRig").get<CameraControl>();
    Object& lens = object("Lens");
    Vec3 rest = lens.transform.localPosition();
    cam.Shake(0.5f, 4, 80);
    bool moved = false;
    int frames = 0;
    // The cap of 120 frames makes a shake that never ends fail the check below instead of hanging
    // the test.
    for (; frames < 120 && cam.shaking(); ++frames) {
        step();
        // The flag keeps any movement seen on the way, since a lens back at rest by the last frame
        // would look as if it had never moved.
        moved = moved || lens.transform.localPosition().x != rest.x || lens.transform.localPosition().y != rest.y;
    }
    EXPECT_FALSE(cam.shaking()) << "the shake ended";
    // If the option simply ignored Shake(), the loop would stop at 0 frames and fail here.
    EXPECT_GT(frames, 1) << "and took its legs' time";
    EXPECT_FALSE(moved);
}

TEST_F(SettingsScreenTest, ReducedFlashesDimHitSparksAndSplatters) {
    for (int reduced : {0, 1}) {
        load(reduced ? R"({"reducedFlashes": 1})" : "{}");
        for (const char* t : {"hit_effect", "splatter", "enemy_death"}) {
            Object* o = engine->spawn(t, {0, 5, 0});
            ASSERT_TRUE(o) << t;
            float a = o->getInChildren<SpriteRenderer>().front()->color.a;
            EXPECT_FLOAT_EQ(a, reduced ? 0.35f : 1.0f) << t;
        }
        // Closes this round's engine before load() rewrites the file. After the last round there
        // is no engine left, so code added below the loop must launch one first.
        engine.reset();
    }
}

}  // namespace
