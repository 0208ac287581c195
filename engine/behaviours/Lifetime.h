#pragma once
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

// Removes its object a fixed time after it starts: effects, flames and decals clean up after
// themselves this way.
class Lifetime : public Component {
public:
    static void describe(Schema<Lifetime>& s) { s.field("seconds", &Lifetime::seconds); }
    float seconds = 1;
    void onStart() override;
};

// Builds a row of copies of a template when the scene is created: a wall, a floor.
class Repeat : public Component {
public:
    static void describe(Schema<Repeat>& s) {
        s.field("template", &Repeat::templ).field("count", &Repeat::count, inRange<0, 10000>).field("step", &Repeat::step);
    }
    TemplateRef templ;
    int count = 1;
    Vec2 step{1, 0};
    void onCreate() override;
};

}  // namespace vs
