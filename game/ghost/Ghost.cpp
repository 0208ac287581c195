#include "game/ghost/Ghost.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Schema.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ghost/GhostTrack.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/run/WorldLabel.h"

namespace vs {

void Ghost::describe(Schema<Ghost>& s) { s.field("opacity", &Ghost::opacity); }

void Ghost::onStart() {
    if (!track || track->samples.empty()) {
        object().setActive(false);
        return;
    }
    // The live knight's own animations (the tower's knight or the jetpack's), played by name.
    Object* knight = engine().findWithTag("Player");
    Animator* own = object().get<Animator>();
    if (const Animator* live = knight ? knight->get<Animator>() : nullptr; live && own) own->states = live->states;
    if (auto* sprite = object().get<SpriteRenderer>()) {
        if (const SpriteRenderer* liveSprite = knight ? knight->get<SpriteRenderer>() : nullptr)
            sprite->sprite = liveSprite->sprite;
        sprite->color.a = shown_ ? opacity : 0.0f;
    }
    labelText_ = (track->name.empty() ? std::string("Ghost") : track->name) + " " + std::to_string(track->height) + "m";
    if (WorldLabel* label = object().get<WorldLabel>()) label->setText(labelText_);
    onLateFrame();
}

void Ghost::setShown(bool shown) {
    shown_ = shown;
    if (auto* sprite = object().get<SpriteRenderer>()) sprite->color.a = shown ? opacity : 0.0f;
    updateLabel();
}

void Ghost::updateLabel() {
    // In the top metre of its climb the line of its end (the ghost's marker, or the day's best)
    // stands just over it with its own label naming the same run: two labels would sit on each other.
    const float y = transform().position().y, end = static_cast<float>(track ? track->height : 0);
    const bool atItsEnd = track && y > end - 0.5f && y < end + 1.5f;
    if (WorldLabel* label = object().get<WorldLabel>()) label->setHidden(!shown_ || atItsEnd);
}

void Ghost::onLateFrame() {
    if (!track || track->samples.empty()) return;
    // The live knight is drawn between his last two steps; the ghost between the same two of its run.
    double steps = 0;
    if (const GhostTrackRecorder* live = engine().findModule<GhostTrackRecorder>(); live && live->started())
        steps = std::max(0.0, static_cast<double>(live->stepsSinceStart()) - 2.0 + engine().time().stepAlpha());
    GhostTrack::Pose pose = track->at(steps);
    Vec3 at = transform().position();
    transform().setPosition({pose.x, pose.y, at.z});
    Vec3 scale = transform().localScale();
    float x = std::abs(scale.x);
    transform().setLocalScale({pose.facingLeft ? -x : x, scale.y, scale.z});
    updateLabel();
    if (!pose.state.empty() && pose.state != state_) {
        state_ = std::string(pose.state);
        if (Animator* animator = object().get<Animator>()) animator->play(state_);
    }
}

}  // namespace vs
