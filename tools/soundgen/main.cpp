// Synthesises the game's sounds into assets/audio/: the effects of SOUNDS_DIR/sounds.txt as WAV,
// and one looping track for every other SOUNDS_DIR/NAME.txt, a score, as Ogg Vorbis
// (music.txt -> music.ogg). With NAMEs, only those sounds are written (the build makes the music).
//   vaultspire-sound tools/sounds assets/audio [NAME...]
// Everything is read and checked before anything is written; a fault exits 2 as FILE:LINE: message.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EffectsFile.h"
#include "OggVorbis.h"
#include "ScoreFile.h"
#include "Sequencer.h"
#include "TextLines.h"
#include "Wav.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSampleRate = 22050;
constexpr float kMusicQuality = 0.3f;  // about 40 kbit/s for a mono 22 kHz track

struct Track {
    std::string name;
    Score score;
};

// Reads one file with `read`; prints the fault and returns false when there is one.
template <class Read>
bool readFile(const fs::path& file, Read&& read) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", file.string().c_str());
        return false;
    }
    try {
        read(in);
        return true;
    } catch (const LineError& e) {
        std::fprintf(stderr, "%s:%d: %s\n", file.string().c_str(), e.line, e.what());
        return false;
    }
}

// Written beside the file and renamed over it: two builds making the same file never see half of it.
template <class Write>
bool write(const fs::path& file, Write&& writeTo) {
    const fs::path part = file.string() + ".part";
    std::error_code ec;
    if (writeTo(part.string()) && (fs::rename(part, file, ec), !ec)) return true;
    fs::remove(part, ec);
    std::fprintf(stderr, "%s: cannot be written\n", file.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vaultspire-sound SOUNDS_DIR ASSETS_AUDIO_DIR [NAME...]\n");
        return 2;
    }
    const fs::path soundsDir = argv[1], audioDir = argv[2];
    const std::vector<std::string> only(argv + 3, argv + argc);
    auto wanted = [&](const std::string& name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    std::error_code ec;
    if (!fs::is_directory(soundsDir, ec)) {
        std::fprintf(stderr, "%s: not a directory\n", soundsDir.string().c_str());
        return 2;
    }
    std::vector<fs::path> scores;
    for (const fs::directory_entry& e : fs::directory_iterator(soundsDir, ec))
        if (e.path().extension() == ".txt" && e.path().filename() != "sounds.txt") scores.push_back(e.path());
    std::sort(scores.begin(), scores.end());  // the directory's own order varies

    std::vector<Effect> effects;
    const fs::path effectsFile = soundsDir / "sounds.txt";
    if (fs::exists(effectsFile, ec) && !readFile(effectsFile, [&](std::istream& in) { effects = readEffects(in); })) return 2;
    std::vector<Track> tracks;
    for (const fs::path& file : scores) {
        Track track{file.stem().string(), {}};
        if (!readFile(file, [&](std::istream& in) { track.score = readScore(in); })) return 2;
        for (const Effect& e : effects)
            if (e.name == track.name) {
                std::fprintf(stderr, "%s: the sound '%s' of sounds.txt has the same name\n", file.string().c_str(),
                             e.name.c_str());
                return 2;
            }
        tracks.push_back(std::move(track));
    }
    if (effects.empty() && tracks.empty()) {
        std::fprintf(stderr, "%s: holds neither sounds.txt nor a score (NAME.txt)\n", soundsDir.string().c_str());
        return 2;
    }

    for (const std::string& name : only)
        if (std::none_of(effects.begin(), effects.end(), [&](const Effect& e) { return e.name == name; }) &&
            std::none_of(tracks.begin(), tracks.end(), [&](const Track& t) { return t.name == name; })) {
            std::fprintf(stderr, "%s: has no sound '%s'\n", soundsDir.string().c_str(), name.c_str());
            return 2;
        }

    for (const Effect& e : effects)
        if (wanted(e.name) && !write(audioDir / (e.name + ".wav"), [&](const std::string& file) {
                return writeWav(file, mixLayers(e.layers, kSampleRate), kSampleRate);
            }))
            return 1;
    for (const Track& t : tracks)
        if (wanted(t.name) && !write(audioDir / (t.name + ".ogg"), [&](const std::string& file) {
                return writeOggVorbis(file, renderScore(t.score, kSampleRate), kSampleRate, kMusicQuality);
            }))
            return 1;
    return 0;
}
