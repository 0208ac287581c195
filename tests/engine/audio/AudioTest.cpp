/*
 * Checks how sounds are found, measured and played, first on an engine without an audio device and
 * then on SDL's dummy driver. The tests write small WAV and Ogg files to a temporary folder, put
 * an AudioSource on an object and, without a device, move playback on by the seconds they pass to
 * frame(). A sound's file has to be written before its clip is looked up. The fixture captures the
 * log, so a test can count the warnings a sound caused.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineModules.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "tests/engine/audio/OggVorbisFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace vs;

namespace {

// Appends the low byte first, as RIFF wants its numbers: putLe(out, 16, 4) adds the bytes 16, 0,
// 0, 0.
void putLe(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PCM WAV of silence: `frames` samples per channel.
void writeWav(const fs::path& file, int rate, int channels, int bits, int frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * bits / 8);
    std::string b = "RIFF";
    // The RIFF size leaves out its own 8 byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    putLe(b, 36 + dataBytes, 4);
    b += "WAVEfmt ";
    putLe(b, 16, 4);
    putLe(b, 1, 2);  // PCM
    putLe(b, static_cast<uint64_t>(channels), 2);
    putLe(b, static_cast<uint64_t>(rate), 4);
    // Bytes per second, then bytes per frame over all channels: for jump.wav 8000 * 1 * 16 / 8 =
    // 16000, and 2.
    putLe(b, static_cast<uint64_t>(rate * channels * bits / 8), 4);
    putLe(b, static_cast<uint64_t>(channels * bits / 8), 2);
    putLe(b, static_cast<uint64_t>(bits), 2);
    b += "data";
    putLe(b, dataBytes, 4);
    // 8 bit WAV samples are unsigned, so their silence is the midpoint 0x80; 16 bit samples are
    // signed and rest at 0.
    b.append(dataBytes, bits == 8 ? '\x80' : '\0');
    std::ofstream(file, std::ios::binary) << b;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "audio");
        writeWav(dir_ / "audio" / "jump.wav", 8000, 1, 16, 4000);  // half a second
        engine_ = std::make_unique<FullEngine>(EngineConfig{dir_, {}, 1, true});
    }
    // The members would be destroyed in reverse order, the log capture before the engine.
    // Resetting the engine here lets it shut down while its log lines are still captured.
    void TearDown() override { engine_.reset(); }
    // Puts a speaker with the named clip into the engine. The fields are set before created()
    // hands the object over, and nothing plays until the test calls play() or sets playOnStart.
    AudioSource& source(const char* clip, bool loop = false) {
        Object& o = engine_->create("Speaker");
        AudioSource& s = o.add<AudioSource>();
        s.clip = AudioClip::find(*engine_, clip);
        s.loop = loop;
        engine_->created(o);
        return s;
    }
    // Reads a clip through the same FieldIO a scene field uses, so a bad value throws a LoadError
    // that names "scene.json".
    AudioClip readClip(const nlohmann::json& j) {
        LoadContext ctx(*engine_, "scene.json");
        ctx.key = "clip";
        AudioClip clip;
        FieldIO<AudioClip>::read(j, clip, ctx);
        return clip;
    }

    vs::test::TempDir dir_{"audio"};
    std::unique_ptr<Engine> engine_;
    test::LogCapture log_;
    // Refers into log_, so it must be declared after it.
    std::vector<std::string>& lines_ = log_.lines;
};

TEST_F(AudioTest, WithoutADeviceASoundPlaysForItsLengthInUnscaledTime) {
    ASSERT_FALSE(engine_->module<Audio>().device());
    AudioSource& s = source("jump");
    EXPECT_FALSE(s.isPlaying());
    s.play();
    engine_->time().setScale(0);  // a paused game does not stop a sound
    // The clip lasts 0.5 s: it still plays after 0.2 and 0.4 s and has ended at 0.6 s, although
    // the time scale is 0.
    engine_->frame(0.2f);
    EXPECT_TRUE(s.isPlaying());
    engine_->frame(0.2f);
    EXPECT_TRUE(s.isPlaying());
    engine_->frame(0.2f);
    EXPECT_FALSE(s.isPlaying());

    s.play();
    engine_->frame(0.1f);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, WithoutADeviceAnOggSoundPlaysForItsMeasuredLength) {
    // 11025 frames at 22050 Hz are 0.5 s, so the sound plays at 0.4 s and is over at 0.6 s.
    ASSERT_TRUE(test::writeOggVorbis(dir_ / "audio" / "theme.ogg", 22050, 1, 22050 / 2));
    AudioSource& s = source("theme");
    s.play();
    engine_->frame(0.4f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FALSE(engine_->module<Audio>().device()) << "measuring opens no device to play on";
    engine_->frame(0.2f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ALoopingSoundPlaysUntilStopped) {
    AudioSource& s = source("jump", true);
    // Set after created() but before the first frame, which is early enough for the sound to start
    // by itself.
    s.playOnStart = true;
    engine_->frame(0.1f);
    // Twenty steps of 0.5 s run through the half second clip twenty times over.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(s.isPlaying());
        engine_->frame(0.5f);
    }
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    engine_->module<Audio>().setVolume(0);
    s.play();
    EXPECT_TRUE(s.isPlaying()) << "muted sounds still run their course";
}

TEST_F(AudioTest, ClipLengthsComeFromTheFilesWithoutADevice) {
    struct Case {
        const char* name;
        float seconds;
    };
    writeWav(dir_ / "audio" / "shot.wav", 8000, 1, 8, 2000);
    writeWav(dir_ / "audio" / "music.wav", 44100, 2, 16, 44100 * 3 / 2);
    ASSERT_TRUE(test::writeOggVorbis(dir_ / "audio" / "theme.ogg", 22050, 1, 22050 * 2));
    ASSERT_TRUE(test::writeOggVorbis(dir_ / "audio" / "chime.ogg", 44100, 2, 44100 * 3 / 4));
    // Each length is frames over rate, whatever the channels and bits: shot is 2000 / 8000 = 0.25
    // s, music 66150 / 44100 = 1.5 s. The last row shows that a name may carry its extension and
    // keeps it.
    const std::vector<Case> cases = {{"jump", 0.5f}, {"shot", 0.25f}, {"music", 1.5f}, {"theme", 2.0f}, {"chime.ogg", 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClip clip = readClip(c.name);
        ASSERT_TRUE(clip.valid());
        EXPECT_EQ(clip.name(), c.name);
        EXPECT_NEAR(clip.length(), c.seconds, 1e-4);
    }
    EXPECT_EQ(readClip("jump"), readClip("jump")) << "a sound file is read once and shared";
    // A null in the scene means no sound: the clip is invalid, but nothing is thrown or logged.
    EXPECT_FALSE(readClip(nullptr).valid());
    EXPECT_TRUE(lines_.empty());
}

TEST_F(AudioTest, MissingOrBrokenSoundsFailClearly) {
    // A name without a file, a path that climbs out of the audio folder and a value that is no
    // string.
    for (const nlohmann::json& bad : {nlohmann::json("nope"), nlohmann::json("../jump"), nlohmann::json(3)}) {
        SCOPED_TRACE(bad.dump());
        try {
            readClip(bad);
            ADD_FAILURE() << "no error";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("scene.json"), std::string::npos) << what;
            if (bad.is_string()) {
                EXPECT_NE(what.find(bad.get<std::string>()), std::string::npos) << what;
            }
        }
    }

    // Both files exist, so finding the clip succeeds; the fault shows when the sound is played, as
    // a warning and not an exception.
    std::ofstream(dir_ / "audio" / "broken.wav", std::ios::binary) << "RIFF not really";
    std::ofstream(dir_ / "audio" / "cracked.ogg", std::ios::binary) << "OggS and then nothing a decoder can use";
    for (const char* name : {"broken", "cracked"}) {
        SCOPED_TRACE(name);
        // Cleared for each sound, so the count of one below belongs to this sound alone.
        lines_.clear();
        AudioSource& s = source(name);
        EXPECT_NO_THROW(s.play());
        EXPECT_FALSE(s.isPlaying()) << "an unreadable sound plays as silence of no length";
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_TRUE(lines_[0].starts_with("warning: sound '")) << lines_[0];
        EXPECT_NE(lines_[0].find(name), std::string::npos) << lines_[0];
    }
}

// On SDL's dummy driver the mixer plays for real (out of nobody's speaker).
TEST(AudioDeviceTest, MusicIsDecodedAsItPlaysOnOneStreamThatANewTrackTakesOver) {
    vs::test::TempDir dir{"audio-device"};
    fs::create_directories(dir / "audio");
    ASSERT_TRUE(test::writeOggVorbis(dir / "audio" / "theme.ogg", 22050, 2, 22050 * 3));
    ASSERT_TRUE(test::writeOggVorbis(dir / "audio" / "other.ogg", 22050, 1, 22050 * 3));
    writeWav(dir / "audio" / "jump.wav", 8000, 1, 16, 8000);
    // SDL reads the driver's name when its audio starts, so this must come before the engine is
    // built.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FullEngine engine(EngineConfig{dir.path(), {}, 1, false});
    ASSERT_TRUE(engine.module<Audio>().device());
    auto speaker = [&](const char* clip, bool music) -> AudioSource& {
        Object& o = engine.create(clip);
        AudioSource& s = o.add<AudioSource>();
        s.clip = AudioClip::find(engine, clip);
        // Looping keeps a track from running out by itself, so a sound that is not playing below
        // was paused, stopped or replaced.
        s.loop = true;
        s.music = music;
        engine.created(o);
        return s;
    };
    AudioSource& theme = speaker("theme", true);
    AudioSource& jump = speaker("jump", false);
    theme.play();
    jump.play();
    EXPECT_TRUE(theme.isPlaying());
    EXPECT_TRUE(jump.isPlaying()) << "an effect plays beside the music";
    // A null chunk shows that the music was not loaded as a whole sample, the way effects are.
    EXPECT_EQ(theme.clip.data->chunk, nullptr) << "the track was decoded whole before it started";
    EXPECT_NEAR(theme.clip.streamLength(), 3.0f, 0.01f);

    theme.pause();
    EXPECT_FALSE(theme.isPlaying());
    theme.resume();
    EXPECT_TRUE(theme.isPlaying());
    engine.module<Audio>().setVolume(0);
    EXPECT_TRUE(theme.isPlaying()) << "muted music still plays";

    AudioSource& other = speaker("other", true);
    other.play();
    EXPECT_TRUE(other.isPlaying());
    EXPECT_FALSE(theme.isPlaying()) << "the second track took the stream over";
    theme.stop();
    EXPECT_TRUE(other.isPlaying()) << "stopping a track that lost the stream leaves the new one alone";
    other.stop();
    EXPECT_FALSE(other.isPlaying());
    EXPECT_TRUE(jump.isPlaying());
}

}  // namespace
