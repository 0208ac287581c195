// The music player: the stored mute at launch, the mute button, one track across scene reloads;
// and the sound tool that writes the track, which refuses a broken score.
#include <sys/wait.h>
#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "game/GameModules.h"
#include "game/run/Music.h"
#include "game/run/Ui.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// A Music object and a mute button. Its clip does not loop, so a restart shows: the music would
// still be playing after the clip's length.
const std::string kScene = VS_FIXTURES "/music/scenes/music.json";

class MusicTest : public GameFixture {
protected:
    // A fresh start of the game with this mute setting already stored.
    void launch(int mute) {
        engine->settings().setInt("mute", mute);
        engine.reset();
        engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, dataDir(), 1, true});
        engine->loadSceneNow(kScene);
        engine->startPending();
        startMusic();
    }
    // What the gameplay scene's World does when it starts.
    void startMusic() { music().PlayMusic(); }
    Music& music() { return *engine->findWithTag("Music")->get<Music>(); }
    AudioSource& source() { return *music().object().get<AudioSource>(); }
    float volume() { return engine->module<Audio>().volume(); }
};

TEST_F(MusicTest, MutedAtLaunchSilencesTheGameButTheMusicStillPlays) {
    launch(1);
    EXPECT_EQ(volume(), 0);
    EXPECT_TRUE(source().isPlaying());
}

class MuteButton : public MusicTest, public ::testing::WithParamInterface<int> {};

TEST_P(MuteButton, PressedTwiceRestoresTheVolumeItStartedWith) {
    const int storedMute = GetParam();
    launch(storedMute);
    const float atLaunch = storedMute == 1 ? 0.0f : 1.0f;
    ASSERT_EQ(volume(), atLaunch);
    Ui& button = *object("Panel").get<Ui>();
    button.mute();
    EXPECT_EQ(volume(), 1 - atLaunch);
    EXPECT_EQ(engine->settings().getInt("mute"), 1 - storedMute);
    button.mute();
    EXPECT_EQ(volume(), atLaunch);
    EXPECT_EQ(engine->settings().getInt("mute"), storedMute);
}

INSTANTIATE_TEST_SUITE_P(StoredMute, MuteButton, ::testing::Values(0, 1));

TEST_F(MusicTest, ReloadsKeepTheOnePlayerAndItsTrackGoesOnWithoutStartingOver) {
    launch(0);
    const float length = source().clip.length();
    ASSERT_GT(length, 10) << "the music track";
    ObjectRef player(&music().object());
    for (int reload = 0; reload < 2; ++reload) {
        step(1, length / 4);
        engine->loadScene(kScene);
        step(2);  // the load, then the fresh copy removing itself
        startMusic();
        ASSERT_TRUE(player) << "reload " << reload;
        EXPECT_EQ(&music().object(), player.get()) << "reload " << reload;
        EXPECT_EQ(engine->count<Music>(), 1) << "reload " << reload;
        EXPECT_EQ(engine->count<AudioSource>(), 1) << "reload " << reload;
        EXPECT_TRUE(source().isPlaying()) << "reload " << reload;
    }
    step(1, length / 2);  // past the track's end, counted from the first start
    EXPECT_FALSE(source().isPlaying()) << "the track was started again by a reload";
}

// ---- the sound tool (tools/soundgen)

struct BrokenScore {
    const char* name;
    const char* text;
    int line;
    const char* message;
};
void PrintTo(const BrokenScore& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

// Each score is sound but for one line.
const BrokenScore kBrokenScores[] = {
    {"UnknownNote", "voice v wave=sine\npattern p | A4 H4 . . |\nsection s\n  v p\nsong s\n", 2, "'H4' is not a note"},
    {"ShortBar", "voice v wave=sine\npattern p | A4 - - - - - - - - - - - - - - |\nsection s\n  v p\nsong s\n", 2,
     "has 15 steps, not 16"},
    {"BadVoiceValue", "voice v wave=sine volume=loud\npattern p A4\nsection s\n  v p\nsong s\n", 1,
     "volume must be a number, got 'loud'"},
    {"UnknownWave", "voice v wave=organ\npattern p A4\nsection s\n  v p\nsong s\n", 1, "unknown wave 'organ'"},
    {"UnknownPattern", "voice v wave=sine\npattern p A4\nsection s\n  v p missing\nsong s\n", 4, "no pattern 'missing'"},
    {"UnknownVoice", "voice v wave=sine\npattern p A4\nsection s\n  w p\nsong s\n", 4, "no voice 'w'"},
    {"UnevenRows", "voice v wave=sine\npattern p A4 B4\nsection s\n  v p\n  v p*2\nsong s\n", 5, "is 4 steps long"},
    {"UnknownSection", "voice v wave=sine\npattern p A4\nsection s\n  v p\nsong s chorus\n", 5, "no section 'chorus'"},
    {"NoSong", "voice v wave=sine\npattern p A4\nsection s\n  v p\n", 4, "no 'song' line"},
};

// A scratch folder with sounds/ to read and audio/ to write.
class SoundToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "sounds");
        std::filesystem::create_directories(dir / "audio");
    }

    // Runs the tool from `sounds` to `audio`; the exit code, with what it printed in `errors`.
    int run(const std::filesystem::path& sounds, const std::filesystem::path& audio) {
        const std::filesystem::path errFile = dir / "stderr.txt";
        std::string command = std::string("'") + VS_SOUND_TOOL + "' '" + sounds.string() + "' '" + audio.string() + "' 2> '" +
                              errFile.string() + "'";
        int status = std::system(command.c_str());
        std::ifstream in(errFile);
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempDir dir{"sound"};
    std::string errors;
};

class SoundTool : public SoundToolRun, public ::testing::WithParamInterface<BrokenScore> {};

TEST_P(SoundTool, RefusesABrokenScoreNamingItsLineAndWritesNothing) {
    const BrokenScore& c = GetParam();
    std::ofstream(dir / "sounds" / "sounds.txt") << "blip wave=sine start=440 end=440 seconds=0.05\n";
    std::ofstream(dir / "sounds" / "music.txt") << c.text;
    EXPECT_EQ(run(dir / "sounds", dir / "audio"), 2);
    const std::string where = (dir / "sounds" / "music.txt").string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(errors.rfind(where, 0), 0u) << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "audio")) << "not even the sound effects";
}

INSTANTIATE_TEST_SUITE_P(Scores, SoundTool, ::testing::ValuesIn(kBrokenScores),
                         [](const ::testing::TestParamInfo<BrokenScore>& info) { return std::string(info.param.name); });

// Also shows the output is the same bytes on every run: a changed score or effect line must be
// regenerated (cmake --build build --target vaultspire-sounds) and committed with its sounds.
TEST_F(SoundToolRun, TheGameSoundsAreWhatItMakesOfToolsSounds) {
    const std::filesystem::path sources = VS_SOURCE_ASSETS "/../tools/sounds";
    ASSERT_EQ(run(sources, dir / "audio"), 0) << errors;
    for (const auto& made : std::filesystem::directory_iterator(dir / "audio")) {
        const std::filesystem::path shipped = std::filesystem::path(VS_SOURCE_ASSETS) / "audio" / made.path().filename();
        EXPECT_TRUE(bytes(made.path()) == bytes(shipped)) << shipped << " is stale";
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "audio" / "music.ogg")) << "the music, as Ogg Vorbis";
}

}  // namespace
