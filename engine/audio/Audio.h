#pragma once

namespace vs {

// The game's sound output. With no sound device (headless runs, CI) it plays silently.
class Audio {
public:
    explicit Audio(bool headless);
    ~Audio();
    bool device() const { return device_; }
    float volume() const { return volume_; }  // the global listener volume, 0..1
    void setVolume(float v);

private:
    bool device_ = false;
    float volume_ = 1;
};

}  // namespace vs
