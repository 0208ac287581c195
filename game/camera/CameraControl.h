#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// How hard one kind of shake is, as a template sets it: the arguments of CameraControl::Shake,
// e.g. "shotShake": { "intensity": 0.05, "shakes": 5, "speed": 25 }.
struct ShakeStrength {
    float intensity = 0;  // largest offset of a leg, in units
    int shakes = 0;       // legs, the last one back to rest
    float speed = 0;      // units per second

    static void describe(Schema<ShakeStrength>& s);
};

// Shakes the view (a light shake at every shot, a hard one at every hit) by moving a shake
// axis in its parent's coordinates, and glides or sets a main axis. Its frame update runs only
// while a glide or a shake is under way.
class CameraControl : public Component {
public:
    static void describe(Schema<CameraControl>& s);

    float MoveSpeed = 10;
    float SnapDistance = 0.25f;
    ObjectRef MainAxis;
    ObjectRef ShakeAxis;
    bool IsMoving = false;
    // The player's screen-shake setting: off, a shake still runs its course but moves nothing.
    bool shakeMoves = true;

    void Shake(float intensity, int shakes, float speed);
    void Move(float x, float y, float speed);
    void SetPosition(Vec2 position);
    void DetermineNextShakePosition();

    void onStart() override;
    void onFrame() override;

    bool shaking() const { return _isShaking; }

private:
    Vec3 _newPosition{};
    float _currentMoveSpeed = 0;
    bool _isShaking = false;
    int _shakeCount = 0;
    float _shakeIntensity = 0;
    float _shakeSpeed = 0;
    float _baseX = 0, _baseY = 0;
    Vec3 _nextShakePosition{};
    Vec3 _quietShake{};  // where the shake axis would be while shaking moves nothing
};

}  // namespace vs
