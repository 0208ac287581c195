#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "game/combat/WorldText.h"

namespace vs {

class Camera;
class Text;
class Widget;

// The world height at the lower edge of a HUD widget as the screen shows it now (the HUD band
// keeps to the screen's top on a tall screen, so how much of the tower it covers varies):
// what lies above it is under the HUD.
float worldHeightUnder(const Widget& band, const Camera& camera);

// A HUD widget kept over a point of the world: each frame it is moved to where its target shows
// in the picture, and its content (its first child) is hidden while that point is off the
// picture or under the HUD band. It goes when its target goes.
class WorldAnchor : public Component {
public:
    static void describe(Schema<WorldAnchor>& s);

    ObjectRef target;
    Vec2 offset{};           // world units from the target
    ObjectRef band;          // the HUD band: nothing shows above its lower edge
    float hiddenTop = 4.2f;  // without a band: world units at the top of the picture it covers
    bool hidden = false;     // its owner's say: hidden whatever the picture shows
    bool onScreen = false;   // the point was in the open picture at the last frame

    void onLateFrame() override;
};

// Text in the world, drawn at the HUD's resolution so it reads at any size: a copy of `label` (a
// widget with WorldAnchor and a Text among its children) is put under the HUD object named
// `holderName` once that shows, and kept over this object.
class WorldLabel : public WorldText {
public:
    static void describe(Schema<WorldLabel>& s);

    std::string text;
    TemplateRef label;  // the widget; "world_label" when unset
    std::string holderName = "WorldLabels";
    std::string bandName = "TopEdge";  // the HUD band's lower edge
    Vec2 offset{};
    float hiddenTop = 4.2f;
    ObjectRef shown;  // the copy, once made

    void setText(const std::string& t) override;
    void setHidden(bool hidden);
    // Whether the label is in the open picture (false before it is made).
    bool onScreen() const;
    Text* textWidget() const;

    void onLateFrame() override;

private:
    bool hidden_ = false;
};

}  // namespace vs
