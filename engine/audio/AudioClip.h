#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/data/FieldIO.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace vs {

class Audio;
class Engine;

// One sound file, shared by every clip that names it; Audio keeps it. The samples (or, with no
// sound device, just the length) are read on first use.
struct AudioClipData {
    Audio* audio = nullptr;
    std::filesystem::path file;
    std::string name;
    bool read = false;
    bool streamOpened = false;
    float seconds = 0;
    Mix_Chunk* chunk = nullptr;     // with a device only
    Mix_Music* stream = nullptr;    // with a device only
    ~AudioClipData();
    // Decodes the whole file once; an unreadable one is logged once and plays as silence of length 0.
    void ensureRead();
    // Opens the file once to be decoded as it plays (a long track: no wait for all of it up front);
    // an unreadable one is logged once and plays as silence of length 0.
    void ensureStream();
};

// A sound from assets/audio/: "jump" names jump.wav or jump.ogg. Scenes write the name.
struct AudioClip {
    AudioClipData* data = nullptr;

    bool valid() const { return data != nullptr; }
    std::string name() const { return data ? data->name : std::string(); }
    float length() const;      // seconds; 0 for none or an unreadable file
    Mix_Chunk* chunk() const;  // nullptr without a device
    // The file opened to be decoded while it plays, for music; nullptr without a device. Its
    // length comes with it (length() would decode the whole file).
    Mix_Music* stream() const;
    float streamLength() const;

    // The clip of that name; throws LoadError naming the files looked for when neither exists.
    static AudioClip find(Engine& engine, std::string_view name);
    bool operator==(const AudioClip& o) const { return data == o.data; }
};

template <>
struct FieldIO<AudioClip> {  // "jump", or null for none
    static void read(const json& j, AudioClip& out, LoadContext& ctx);
    static json write(const AudioClip& c) { return c.valid() ? json(c.name()) : json(nullptr); }
};

}  // namespace vs
