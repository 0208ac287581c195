#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace vs {

template <class T>
class Schema;
struct GhostTrack;

// A recorded run's knight, drawn beside the live one as a translucent figure with its name and
// height over it. It is only drawn: it has no body and touches nothing, and what the run does is
// the same with it or without. It keeps pace with the live run, step for step from its start.
class Ghost final : public Component {
public:
    static void describe(Schema<Ghost>& s);

    float opacity = 0.45f;                    // of the figure; its label (the WorldLabel beside it) is a little clearer
    std::shared_ptr<const GhostTrack> track;  // set before its first frame

    // Shown or not (the settings' Ghosts row); a hidden ghost still keeps pace.
    void setShown(bool shown);
    const std::string& label() const { return labelText_; }

    void onStart() override;
    void onLateFrame() override;

private:
    void updateLabel();

    std::string labelText_;
    std::string state_;
    bool shown_ = true;
};

}  // namespace vs
