/*
 * Finds sound files by name and gets each one ready at most once per way of playing it: decoded
 * whole into a chunk, or opened as a stream for music. AudioClip is a light handle whose methods
 * trigger the work they need on the shared AudioClipData. The length comes from the decoded
 * samples or the stream when there is a device, and is otherwise measured from the file.
 */
#include "engine/audio/AudioClip.h"

#include <optional>

#include <SDL_mixer.h>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundLength.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Assets.h"

namespace vs {

AudioClipData::~AudioClipData() {
    if (stream) Mix_FreeMusic(stream);
    if (chunk) Mix_FreeChunk(chunk);
}

void AudioClipData::ensureRead() {
    if (read) return;
    // Marked before the attempt, so a file that fails is not opened and logged again on every
    // play.
    read = true;
    if (audio && audio->device()) {
        chunk = Mix_LoadWAV(file.string().c_str());
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (chunk && Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
            // A frame is one sample for each channel: 16-bit stereo takes 16 / 8 * 2 = 4 bytes, so
            // 352800 bytes at 44100 Hz are 88200 frames, or 2 seconds. The mixer's own format
            // applies because Mix_LoadWAV converts the samples to it.
            const double frameBytes = SDL_AUDIO_BITSIZE(format) / 8.0 * channels;
            seconds = static_cast<float>(chunk->alen / frameBytes / frequency);
            return;
        }
        if (!chunk) log::warn("sound '" + file.string() + "' cannot be played (" + Mix_GetError() + ")");
    }
    // Reached without a device, or with one when the samples gave no length: only the duration is
    // sought here. A WAV needs no mixer for that; other formats may open the silent one.
    std::string why;
    std::optional<float> s;
    if (isWavFile(file))
        s = wavFileSeconds(file, why);
    else if (audio && audio->measuringMixer(why))
        s = musicFileSeconds(file, why);
    if (s)
        seconds = *s;
    else
        log::warn("sound '" + file.string() + "' cannot be read (" + why + "): it plays as silence");
}

void AudioClipData::ensureStream() {
    if (streamOpened) return;
    streamOpened = true;
    if (!audio || !audio->device()) return;
    stream = Mix_LoadMUS(file.string().c_str());
    if (!stream) {
        log::warn("sound '" + file.string() + "' cannot be played (" + Mix_GetError() + "): it plays as silence");
        return;
    }
    if (read) return;  // decoded already: its length is known
    // A negative duration means the decoder cannot tell; seconds then keeps its 0.
    const double s = Mix_MusicDuration(stream);
    if (s >= 0) seconds = static_cast<float>(s);
}

float AudioClip::length() const {
    if (!data) return 0;
    data->ensureRead();
    return data->seconds;
}

Mix_Chunk* AudioClip::chunk() const {
    if (!data) return nullptr;
    data->ensureRead();
    return data->chunk;
}

Mix_Music* AudioClip::stream() const {
    if (!data) return nullptr;
    data->ensureStream();
    return data->stream;
}

float AudioClip::streamLength() const {
    if (!data) return 0;
    data->ensureStream();
    if (data->stream) return data->seconds;
    // With a device but no stream the answer is 0, so a source that does not loop counts as
    // finished at once. Without a device, silent play lasts as long as the music would.
    return data->audio && data->audio->device() ? 0.0f : length();  // no device: measured from the file
}

AudioClip AudioClip::find(Engine& engine, std::string_view name) {
    // Names come from data files: they must stay inside the audio directory.
    if (!plainAssetName(name)) throw LoadError("sound name '" + std::string(name) + "' must be a plain name inside assets/audio");
    const std::filesystem::path dir = engine.config().assetsDir / "audio";
    std::vector<std::filesystem::path> tries;
    const std::filesystem::path named(name);
    if (named.extension() == ".wav" || named.extension() == ".ogg") {
        tries.push_back(dir / named);
    } else {
        // The order decides when both exist: "jump" gives jump.wav, not jump.ogg.
        tries.push_back(dir / (std::string(name) + ".wav"));
        tries.push_back(dir / (std::string(name) + ".ogg"));
    }
    for (const auto& file : tries) {
        // With an error code, a path that cannot be examined counts as absent instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return {&engine.module<Audio>().clip(file, std::string(name))};
    }
    if (tries.size() == 1) throw LoadError("no sound '" + std::string(name) + "': " + tries[0].string() + " does not exist");
    throw LoadError("no sound '" + std::string(name) + "': neither " + tries[0].string() + " nor " + tries[1].string() +
                    " exists");
}

// Null and an empty string both leave the field without a clip. A LoadError from find() goes to
// ctx.fail, as a value of the wrong type does.
void FieldIO<AudioClip>::read(const json& j, AudioClip& out, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.fail("expected a sound name such as \"jump\", got " + excerpt(j));
    try {
        out = AudioClip::find(ctx.engine, j.get<std::string>());
    } catch (const LoadError& e) {
        ctx.fail(e.what());
    }
}

}  // namespace vs
