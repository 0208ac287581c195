#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "engine/render/Sprite.h"

namespace vs {

class Object;

// Fills the backdrop with sky pieces that drift across a band from local x = 0 to 12 (its middle
// at 6) and gives each fresh piece a random look and motion. The pieces are its children, so the
// band follows the maker (it sits under the camera rig).
class SkyMaker : public Component {
public:
    static void describe(Schema<SkyMaker>& s);
    // The band in local x: pieces left of the middle drift right to 12, the rest drift left to 0.
    static constexpr float kBandMiddle = 6;
    static constexpr float kBandWidth = 12;

    float minScale = 1, maxScale = 1;
    float minOpacity = 1, maxOpacity = 1;
    float minSpeed = 0, maxSpeed = 0;  // units per second
    std::vector<Sprite> sprites;
    std::vector<Vec3> positions;  // candidate start points, local to the maker
    TemplateRef empty;            // a piece: sprite renderer, rigid body, Sky
    ObjectRef generated;          // the piece spawned last

    // A copy of `empty` under the maker at this local position.
    Object* GenerateObject(Vec3 pos);
    // A new piece's sprite, opacity, drift, scale, and where it starts and ends.
    void RandomizeGameObject(Object* piece);

    void onStart() override;

private:
    void warnOnce(bool& warned, const std::string& text);
    bool warnedNoSprites_ = false;
    bool warnedBadPiece_ = false;
};

}  // namespace vs
