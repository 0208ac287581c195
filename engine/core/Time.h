#pragma once
#include <cstdint>

namespace vs {

// The engine's clock. Game code reads time only from here, never from the wall clock.
class Time {
public:
    static constexpr float kStep = 0.02f;        // one physics step of scaled time
    static constexpr int kMaxStepsPerFrame = 8;  // a long stall must not run hundreds of steps
    // Frame times add up in floats: a wait or a step this close to due counts as due.
    static constexpr double kTolerance = 1e-6;

    float scale() const { return scale_; }
    void setScale(float s) { scale_ = s < 0 ? 0 : s; }
    float frameDelta() const { return frameDelta_; }        // scaled duration of this frame
    float unscaledDelta() const { return unscaledDelta_; }  // real duration of this frame
    float stepDelta() const { return kStep; }               // duration of one physics step
    double now() const { return now_; }                     // scaled game time since start
    double unscaledNow() const { return unscaledNow_; }
    uint64_t frame() const { return frame_; }
    // Fraction of a step that scaled time has run past the last physics step: drawing uses it.
    float stepAlpha() const { return static_cast<float>(accumulator_ / kStep); }

    // Everything the clock carries from frame to frame, so that a recorded run resumes exactly.
    struct State {
        float scale = 1;
        double now = 0, unscaledNow = 0, accumulator = 0;
        uint64_t frame = 0;
    };
    State state() const { return {scale_, now_, unscaledNow_, accumulator_, frame_}; }
    void setState(const State& s) {
        scale_ = s.scale;
        now_ = s.now;
        unscaledNow_ = s.unscaledNow;
        accumulator_ = s.accumulator;
        frame_ = s.frame;
    }

private:
    friend class Engine;
    float scale_ = 1;
    float frameDelta_ = 0;
    float unscaledDelta_ = 0;
    double now_ = 0;
    double unscaledNow_ = 0;
    double accumulator_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace vs
