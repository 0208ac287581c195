#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// One moment of a widget's loop: where it stands and how opaque it is.
struct MotionKey {
    static void describe(Schema<MotionKey>& s) {
        s.field("time", &MotionKey::time).field("position", &MotionKey::position).field("alpha", &MotionKey::alpha);
    }
    float time = 0;  // seconds into the loop
    Vec2 position{};
    float alpha = 1;
};

// Plays a short looping picture on a widget (the tutorial's tap and hop): its local position and
// its colour's alpha move in straight lines from key to key, and the loop starts over every
// `period` seconds of real time, so it runs whatever the game's time scale.
class WidgetMotion : public Component {
public:
    static void describe(Schema<WidgetMotion>& s);

    std::vector<MotionKey> keys;  // in time order
    float period = 2;

    void onFrame() override;

    // The position and alpha at this time of the loop.
    MotionKey at(float t) const;

private:
    float clock_ = 0;
};

}  // namespace vs
