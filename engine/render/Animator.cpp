/*
 * Picks an animation state, advances a clock counted in frames and copies the frame due into the
 * object's SpriteRenderer or ImageWidget. Until play forces a state by name, onStart and
 * onLateFrame take the first state in list order whose conditions hold, judged by the bools that
 * setBool stores; when none holds, the current one goes on. enter resets the clock on a change of
 * state, and showFrame turns the clock into a frame index.
 */
#include "engine/render/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Schema.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"

namespace vs {

void AnimState::describe(Schema<AnimState>& s) {
    s.field("name", &AnimState::name)
        .field("frames", &AnimState::frames)
        .field("fps", &AnimState::fps, inRange<0, 1000>)
        .field("loop", &AnimState::loop)
        .field("when", &AnimState::when);
}

void Animator::describe(Schema<Animator>& s) {
    s.field("states", &Animator::states).field("speed", &Animator::speed, inRange<-1000, 1000>);
}

void Animator::setBool(const std::string& name, bool value) {
    for (auto& [n, v] : params_)
        if (n == name) {
            v = value;
            return;
        }
    params_.emplace_back(name, value);
}

bool Animator::getBool(const std::string& name) const { return param(name); }

bool Animator::param(std::string_view name) const {
    for (auto& [n, v] : params_)
        if (n == name) return v;
    // A name that was never set reads as false, so a "!Falling" condition holds before anyone
    // calls setBool.
    return false;
}

void Animator::play(const std::string& stateName) {
    if (!find(stateName)) {
        log::warn("Animator on '" + object().name + "': no state named '" + stateName + "'");
        return;
    }
    forced_ = true;
    enter(stateName);
    showFrame(find(current_));
}

const AnimState* Animator::find(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimState* Animator::chooseByConditions() const {
    for (auto& s : states) {
        bool holds = true;
        for (auto& c : s.when) {
            bool negated = !c.empty() && c[0] == '!';
            // With "!Falling" negated is true, so the condition fails when Falling is true; with
            // "Running" it fails when Running is false.
            if (param(negated ? std::string_view(c).substr(1) : std::string_view(c)) == negated) {
                holds = false;
                break;
            }
        }
        if (holds) return &s;
    }
    return nullptr;
}

void Animator::enter(const std::string& stateName) {
    if (stateName == current_) return;  // staying in a state keeps its clock
    current_ = stateName;
    clock_ = 0;
}

void Animator::showFrame(const AnimState* s) {
    if (!s || s->frames.empty()) return;
    // Components are only ever added to a living object: the renderer found stays its first.
    if (!renderer_) renderer_ = object().get<SpriteRenderer>();
    SpriteRenderer* renderer = renderer_;
    // A HUD icon animates its image the same way.
    auto* image = renderer ? nullptr : object().get<ImageWidget>();
    if (!renderer && !image) return;
    int count = static_cast<int>(s->frames.size());
    // A hair of slack so that 0.1 s at 10 fps reads as one whole frame despite rounding.
    int index = static_cast<int>(std::floor(clock_ + 1e-4f));
    // With 4 frames, a clock of 3.99995 floors to 4 after the slack, and a one-shot's clock stops
    // at 4: the loop wraps to frame 0, the one-shot holds frame 3.
    index = s->loop ? index % count : std::min(index, count - 1);
    const Sprite& frame = s->frames[static_cast<size_t>(std::max(index, 0))];
    if (renderer)
        renderer->sprite = frame;
    else
        image->sprite = frame;
}

void Animator::onStart() {
    if (!forced_)
        if (const AnimState* s = chooseByConditions()) enter(s->name);
    showFrame(find(current_));
}

void Animator::onLateFrame() {
    if (!forced_)
        if (const AnimState* s = chooseByConditions(); s && s->name != current_) {
            // The clock isn't advanced on the frame of a switch, so the new state begins on its
            // first sprite however long that frame took.
            enter(s->name);
            showFrame(find(current_));
            return;
        }
    const AnimState* s = find(current_);
    if (s && !s->frames.empty()) {
        clock_ += engine().time().frameDelta() * s->fps * speed;
        // A negative speed runs the clock backwards; it stops at 0, so a looping state holds its
        // first frame rather than wrapping to its last.
        if (clock_ < 0) clock_ = 0;
        // Looping clocks wrap so that they never lose precision over a long run.
        float count = static_cast<float>(s->frames.size());
        if (s->loop && clock_ >= count) clock_ = std::fmod(clock_, count);
        if (!s->loop && clock_ > count) clock_ = count;
    }
    showFrame(s);
}

}  // namespace vs
