// The first floors' lessons: each hint is written in the world where it applies, follows it on
// the picture, and once it has been read on this install it is not shown again; the game never
// stops for one.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/run/Hint.h"
#include "game/run/WorldLabel.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class LessonHints : public GameFixture {
protected:
    Hint* hint(const std::string& key) {
        for (Hint* h : engine->findComponents<Hint>())
            if (h->key == key) return h;
        return nullptr;
    }
    std::string shownText(const std::string& key) {
        Hint* h = hint(key);
        const WorldLabel* l = h ? h->object().get<WorldLabel>() : nullptr;
        return l && l->onScreen() && l->textWidget() ? l->textWidget()->text : "";
    }
};

TEST_F(LessonHints, AHintShowsWhereItAppliesUntilReadOnceOnThisInstall) {
    startRun();
    step(2);
    Hint* hop = hint("hop");
    ASSERT_NE(hop, nullptr) << "the opening teaches the hop";
    EXPECT_EQ(shownText("hop"), "Tap \xE2\x86\x90 or \xE2\x86\x92 to hop");
    EXPECT_EQ(engine->time().scale(), 1.0f) << "the game goes on";

    // Over its own place in the world: the label's offset from the picture's centre is the hint's.
    const WorldLabel& label = *hop->object().get<WorldLabel>();
    const Camera& cam = *Camera::main(*engine);
    const float perUnit = 1920.0f / (2 * cam.orthographicSize);
    const Vec3 at = hop->transform().position(), eye = cam.transform().position();
    Vec2 onCanvas{0, 0};
    for (const Object* o = label.shown.get(); o && o->name != "Canvas"; o = o->transform.parent())
        onCanvas += Vec2{o->transform.localPosition().x, o->transform.localPosition().y};
    EXPECT_NEAR(onCanvas.x, (at.x + label.offset.x - eye.x) * perUnit, 1.0f);
    EXPECT_NEAR(onCanvas.y, (at.y + label.offset.y - eye.y) * perUnit, 1.0f);

    EXPECT_EQ(engine->settings().getInt(hop->settingKey()), 0) << "not read yet";
    step(static_cast<int>(hop->readSeconds * 60) + 2);
    EXPECT_EQ(engine->settings().getInt(hop->settingKey()), 1) << "read";
    EXPECT_EQ(shownText("hop"), "Tap \xE2\x86\x90 or \xE2\x86\x92 to hop") << "still there while in view";

    startRun();
    step(2);
    EXPECT_EQ(hint("hop"), nullptr) << "the next run does not repeat it";
}

TEST_F(LessonHints, AHintOutOfViewIsNotCountedAsRead) {
    startRun();
    step(2);
    Hint* gap = hint("gap");
    if (!gap) {
        // Built further up: climb until its pattern exists, keeping the knight far below it.
        for (int h = 0; h < 48 && !gap; h += 4) {
            knight().transform.setPosition({0, static_cast<float>(h), 0});
            step();
            gap = hint("gap");
        }
    }
    ASSERT_NE(gap, nullptr);
    knight().transform.setPosition({0, 0.5f, 0});
    body().setVelocity({0, 0});
    step(240);
    EXPECT_EQ(engine->settings().getInt(gap->settingKey()), 0) << "never on the picture, never read";
}

}  // namespace
