#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

class Scoring;
class Text;

// The stored best, where it matters: "Best 65 m" on the start menu, and a HeightMarker at that
// height in the tower; climbing past it is a moment (the marker's sound and flash, "New best!",
// and a flash of the picture).
class BestMarker : public Component {
public:
    static void describe(Schema<BestMarker>& s);

    Ref<Scoring> scoring;  // on this object when unset: its key names the stored best
    TemplateRef marker;    // a HeightMarker; none is placed while there is no best yet
    Ref<Text> menuText;    // "Best 65 m" on the start menu (empty while there is no best)
    ObjectRef flash;       // a picture-wide panel that flashes when the best is passed
    float flashSeconds = 0.35f;
    float flashAlpha = 0.45f;
    int best = 0;      // the stored best when the run started
    ObjectRef placed;  // the marker in the tower

    static std::string bestText(int metres) { return "Best " + std::to_string(metres) + " m"; }
    void Passed();

    void onStart() override;
    void onFrame() override;

private:
    float flashFor_ = 0;
};

}  // namespace vs
