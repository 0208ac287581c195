#include "game/ghost/Ghost.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Schema.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ghost/GhostTrack.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/run/Ui.h"

namespace vs {

namespace {
constexpr float kLabelAbove = 1.1f;  // world units over the figure's centre
}

void Ghost::describe(Schema<Ghost>& s) {
    s.field("opacity", &Ghost::opacity).field("labelTemplate", &Ghost::labelTemplate);
}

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
        if (const SpriteRenderer* liveSprite = knight ? knight->get<SpriteRenderer>() : nullptr) sprite->sprite = liveSprite->sprite;
        sprite->color.a = shown_ ? opacity : 0.0f;
    }
    labelText_ = (track->name.empty() ? std::string("Ghost") : track->name) + " " + std::to_string(track->height) + "m";
    // Over the climb, under every panel: on the play screen's own panel when the scene has one.
    Object* parent = nullptr;
    if (Ui* ui = engine().findComponent<Ui>()) parent = ui->gameplayUi.get();
    if (!parent)
        if (Canvas* canvas = engine().findComponent<Canvas>()) parent = &canvas->object();
    if (parent) {
        try {
            label_ = engine().spawn(labelTemplate, {0, 0, 0}, parent);
            if (Text* text = label_ ? label_->get<Text>() : nullptr) text->text = labelText_;
            if (Object* label = label_.get(); label && !shown_) label->setActive(false);
        } catch (const std::exception& e) {
            log::warn(std::string("ghost: no label (") + e.what() + ")");
        }
    }
    onLateFrame();
}

void Ghost::setShown(bool shown) {
    shown_ = shown;
    if (auto* sprite = object().get<SpriteRenderer>()) sprite->color.a = shown ? opacity : 0.0f;
    if (Object* label = label_.get()) label->setActive(shown);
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
    if (!pose.state.empty() && pose.state != state_) {
        state_ = std::string(pose.state);
        if (Animator* animator = object().get<Animator>()) animator->play(state_);
    }
}

void Ghost::onPreCull() {
    Object* label = label_.get();
    Camera* camera = Camera::main(engine());
    Canvas* canvas = label ? Canvas::of(*label) : nullptr;
    if (!label || !camera || !canvas || !shown_) return;
    // World units to the canvas's reference pixels: the canvas spans the camera's view.
    float perUnit = canvas->referenceSize.y / (2.0f * camera->orthographicSize);
    Vec3 eye = camera->object().transform.position();
    Vec3 at = transform().position();
    Vec3 origin = canvas->object().transform.position();
    Vec3 parent = label->transform.parent() ? label->transform.parent()->transform.position() : origin;
    label->transform.setLocalPosition({(at.x - eye.x) * perUnit - (parent.x - origin.x),
                                       (at.y + kLabelAbove - eye.y) * perUnit - (parent.y - origin.y), 0});
}

}  // namespace vs
