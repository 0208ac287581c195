/*
 * Moves a keyboard or d-pad focus between the buttons that can be pressed at the moment. The focus
 * is a reference to the button's object, kept in the Input module, and it is checked against a
 * fresh list of candidates whenever it is read. Moving scores the candidates by direction and
 * distance, and pressing falls back to the largest button. UiFocusWatch compares the shown screens
 * from frame to frame, and on a change drops the focus and sets the time before which move does
 * nothing.
 */
#include "engine/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInput.h"

namespace vs {

namespace {

Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

struct Candidate {
    Button* button;
    Rect rect;
};

// What a finger could press now: the button is the topmost widget at its own centre.
std::vector<Candidate> candidates(Engine& engine, Vec2 screenSize) {
    std::vector<Candidate> out;
    for (Button* b : engine.findComponents<Button>()) {
        if (!b->enabled || !b->interactable || b->onClick.size() == 0) continue;
        Rect r = b->screenRect(screenSize);
        if (r.w <= 0 || r.h <= 0) continue;
        // Tested at one point: a button covered at its centre is left out even when its edges
        // show.
        if (UiInput::widgetAt(engine, centre(r), screenSize) != b) continue;
        out.push_back({b, r});
    }
    return out;
}

ObjectRef& focusRef(Engine& engine) { return engine.module<Input>().uiFocus; }
bool hasFocusState(Engine& engine) { return engine.findModule<Input>() != nullptr; }

Button* firstChoice(const std::vector<Candidate>& all) {
    Button* best = nullptr;
    // Below any real area, so the first candidate is taken; the strict comparison then lets the
    // earlier of two equal buttons win.
    float area = -1;
    for (const Candidate& c : all)
        if (c.rect.w * c.rect.h > area) {
            area = c.rect.w * c.rect.h;
            best = c.button;
        }
    return best;
}

}  // namespace

Button* UiFocus::focused(Engine& engine, Vec2 screenSize) {
    if (!hasFocusState(engine)) return nullptr;  // an engine without input has no focus to show
    Object* o = focusRef(engine).get();
    if (!o) return nullptr;
    // A remembered object that is no candidate now counts as no focus, but the reference stays, so
    // the button has it back once it can be pressed again.
    for (const Candidate& c : candidates(engine, screenSize))
        if (&c.button->object() == o) return c.button;
    return nullptr;
}

void UiFocus::move(Engine& engine, Vec2 direction, Vec2 screenSize) {
    if (hasFocusState(engine) && engine.time().unscaledNow() < engine.module<Input>().focusSettlesAt) return;
    std::vector<Candidate> all = candidates(engine, screenSize);
    Button* now = focused(engine, screenSize);
    if (!now) {
        if (Button* first = firstChoice(all)) focusRef(engine) = &first->object();
        return;
    }
    Vec2 from = centre(now->screenRect(screenSize));
    Button* best = nullptr;
    float bestScore = 0;
    for (const Candidate& c : all) {
        if (c.button == now) continue;
        Vec2 d = centre(c.rect) - from;
        float along = d.x * direction.x + d.y * direction.y;
        if (along <= 1) continue;  // not that way
        float across = std::abs(d.x * direction.y - d.y * direction.x);
        // Going right, a button at (100, 0) scores 100, while one at (60, 40) scores 60 + 2 * 40 =
        // 140 and loses although it is nearer.
        float score = along + 2 * across;  // straight ahead beats diagonal
        if (!best || score < bestScore) {
            best = c.button;
            bestScore = score;
        }
    }
    if (best) focusRef(engine) = &best->object();
}

bool UiFocus::press(Engine& engine, Vec2 screenSize) {
    Button* b = focused(engine, screenSize);
    if (!b) {
        b = firstChoice(candidates(engine, screenSize));
        if (!b) return false;
        focusRef(engine) = &b->object();
    }
    // The settle time holds back move, not press.
    b->click();
    return true;
}

void UiFocus::clear(Engine& engine) {
    if (hasFocusState(engine)) focusRef(engine).reset();
}

void UiFocusWatch::frame() {
    if (!engine_ || !hasFocusState(*engine_)) return;
    // The shown screens, as the canvas's children that hold a shown button, in one number.
    std::vector<uint64_t> shown;
    for (Button* b : engine_->findComponents<Button>()) {
        Object* o = &b->object();
        if (!o->active()) continue;
        Canvas* canvas = Canvas::of(*o);
        if (!canvas) continue;
        while (o->transform.parent() && o->transform.parent() != &canvas->object()) o = o->transform.parent();
        shown.push_back(o->creationIndex);
    }
    // Several buttons on one screen give the same number. Sorting and removing repeats makes the
    // hash depend on the set of screens, not on how many buttons they have or the order they were
    // found in.
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    uint64_t screens = 1469598103934665603ull;  // FNV-1a over the screens' creation numbers
    for (uint64_t id : shown) screens = (screens ^ id) * 1099511628211ull;
    // The first frame has nothing to compare with, so it only records the screens.
    if (known_ && screens != screens_) {
        UiFocus::clear(*engine_);
        engine_->module<Input>().focusSettlesAt = engine_->time().unscaledNow() + UiFocus::kSettleSeconds;
    }
    screens_ = screens;
    known_ = true;
}

}  // namespace vs
