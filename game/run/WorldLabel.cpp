/*
 * Keeps HUD widgets standing over points of the world. A WorldLabel waits until its holder can be
 * found, spawns one copy of its widget there and hands its settings to the copy's WorldAnchor,
 * which then works out position and visibility every late frame. The offset, hiddenTop and band
 * are handed over only at that moment, while setText and setHidden reach the copy at any time.
 */
#include "game/run/WorldLabel.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace vs {

float worldHeightUnder(const Widget& band, const Camera& camera) {
    Engine& engine = band.engine();
    const Vec2 screen = engine.screenSize();
    const Rect view = Canvas::viewportPixels(engine, screen);
    const Rect at = Canvas::screenRect(band, screen);
    // The orthographic size is half the picture's height in world units. With a view 1000 pixels
    // high from y 0 and a size of 5, a unit is 100 pixels; a band whose lower edge is at 80 lies
    // 500 - 80 = 420 pixels above the centre, so 4.2 units above the camera.
    const float perUnit = camera.orthographicSize > 0 ? view.h / (2 * camera.orthographicSize) : 1;
    const float fromCentre = (view.y + view.h / 2) - (at.y + at.h);  // pixels, upward
    return camera.transform().position().y + fromCentre / perUnit;
}

void WorldAnchor::describe(Schema<WorldAnchor>& s) {
    s.field("target", &WorldAnchor::target).field("offset", &WorldAnchor::offset);
    s.field("hiddenTop", &WorldAnchor::hiddenTop).field("hidden", &WorldAnchor::hidden).field("band", &WorldAnchor::band);
    s.field("onScreen", &WorldAnchor::onScreen);
}

void WorldAnchor::onLateFrame() {
    const Object* owner = target.get();
    // A lost target removes the whole widget, not just its content.
    if (!owner) {
        engine().destroy(&object());
        return;
    }
    const Camera* cam = Camera::main(engine());
    const Canvas* canvas = Canvas::of(object());
    onScreen = false;
    if (cam && canvas && cam->orthographicSize > 0) {
        const Vec3 at = owner->transform.position();
        const Vec3 eye = cam->transform().position();
        const Vec2 fromEye{at.x + offset.x - eye.x, at.y + offset.y - eye.y};
        const Object* b = band.get();
        const Widget* bandWidget = b ? b->get<Widget>() : nullptr;
        // Both forms are heights relative to the camera's centre, like fromEye. Without a band, a
        // size of 10 and a hiddenTop of 4.2 give 5.8.
        const float top = bandWidget ? worldHeightUnder(*bandWidget, *cam) - eye.y : cam->orthographicSize - hiddenTop;
        // Only the height is tested; a point off to the side still counts as on screen.
        onScreen = fromEye.y > -cam->orthographicSize && fromEye.y < top;
        // Reference pixels a world unit covers: the canvas spans the camera's height.
        const float k = canvas->referenceSize.y / (2 * cam->orthographicSize);
        // The wanted place is measured from the canvas, but the position set is local, so the
        // parents' offsets are taken off. With 96 reference pixels a unit, a point 2 units right
        // of the camera is at 192; under a parent at x 50 the local x becomes 142. Scale or
        // rotation on those parents is not accounted for.
        Vec2 parentAt{0, 0};
        for (const Object* o = object().transform.parent(); o && o != &canvas->object(); o = o->transform.parent()) {
            const Vec3 p = o->transform.localPosition();
            parentAt += Vec2{p.x, p.y};
        }
        const Vec3 was = object().transform.localPosition();
        object().transform.setLocalPosition({fromEye.x * k - parentAt.x, fromEye.y * k - parentAt.y, was.z});
    }
    const bool show = onScreen && !hidden;
    // The children are switched and this object is left as it is; setActive is called only on a
    // change.
    for (Object* child : object().transform.children())
        if (child->activeSelf() != show) child->setActive(show);
}

void WorldLabel::describe(Schema<WorldLabel>& s) {
    s.field("text", &WorldLabel::text).field("label", &WorldLabel::label).field("holderName", &WorldLabel::holderName);
    s.field("bandName", &WorldLabel::bandName);
    s.field("offset", &WorldLabel::offset).field("hiddenTop", &WorldLabel::hiddenTop).field("shown", &WorldLabel::shown);
}

Text* WorldLabel::textWidget() const {
    const Object* root = shown.get();
    if (!root) return nullptr;
    // A Text on a child is preferred to one on the root itself.
    for (Object* child : root->transform.children())
        if (Text* t = child->get<Text>()) return t;
    return root->get<Text>();
}

void WorldLabel::setText(const std::string& t) {
    // Kept here as well, so a text set before the copy exists is applied when onLateFrame makes
    // it.
    text = t;
    if (Text* w = textWidget()) w->text = t;
}

void WorldLabel::setHidden(bool hidden) {
    // Remembered for the same reason: the anchor gets it when the copy is made.
    hidden_ = hidden;
    if (Object* root = shown.get())
        if (WorldAnchor* a = root->get<WorldAnchor>()) a->hidden = hidden;
}

bool WorldLabel::onScreen() const {
    const Object* root = shown.get();
    const WorldAnchor* a = root ? root->get<WorldAnchor>() : nullptr;
    return a && a->onScreen && !a->hidden;
}

void WorldLabel::onLateFrame() {
    if (shown) return;
    // The HUD shows only once a run starts: the label waits for its holder.
    Object* holder = engine().find(holderName);
    if (!holder) return;
    Object* root =
        label.valid() ? engine().spawn(*label.templ, {0, 0, 0}, holder) : engine().spawn("world_label", {0, 0, 0}, holder);
    if (!root) return;
    root->transform.setLocalPosition({0, 0, 0});
    shown = root;
    WorldAnchor* a = root->get<WorldAnchor>();
    // A template without an anchor of its own still follows the target.
    if (!a) a = &root->add<WorldAnchor>();
    a->target = &object();
    a->offset = offset;
    a->hiddenTop = hiddenTop;
    if (!bandName.empty()) a->band = engine().find(bandName);
    a->hidden = hidden_;
    // Needs the fields above set first: without a target the anchor would destroy the new copy.
    a->onLateFrame();  // in place before it is first drawn
    setText(text);
}

}  // namespace vs
