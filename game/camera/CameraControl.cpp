/*
 * Runs two independent motions, a glide of MainAxis towards a goal and a shake of ShakeAxis in
 * random legs. Move and Shake store the request and enable the component, onFrame advances
 * whatever is under way, and the component disables itself once both have ended. The shake returns
 * to the rest place that onStart read, so ShakeAxis must stand at rest when onStart runs.
 */
#include "game/camera/CameraControl.h"

#include "engine/core/Engine.h"

namespace vs {

void ShakeStrength::describe(Schema<ShakeStrength>& s) {
    s.field("intensity", &ShakeStrength::intensity).field("shakes", &ShakeStrength::shakes, inRange<0, 1000>);
    s.field("speed", &ShakeStrength::speed);
}

void CameraControl::describe(Schema<CameraControl>& s) {
    s.field("MoveSpeed", &CameraControl::MoveSpeed).field("SnapDistance", &CameraControl::SnapDistance);
    s.field("MainAxis", &CameraControl::MainAxis).field("ShakeAxis", &CameraControl::ShakeAxis);
    s.field("IsMoving", &CameraControl::IsMoving).field("shakeMoves", &CameraControl::shakeMoves);
    s.op("Shake", &CameraControl::Shake).op("Move", &CameraControl::Move).op("SetPosition", &CameraControl::SetPosition);
}

void CameraControl::onStart() {
    enabled = false;
    if (Object* axis = ShakeAxis.get()) {
        _baseX = axis->transform.localPosition().x;
        _baseY = axis->transform.localPosition().y;
    }
}

void CameraControl::Move(float x, float y, float speed) {
    // A speed of zero or less means the default MoveSpeed.
    _currentMoveSpeed = speed > 0 ? speed : MoveSpeed;
    Vec3 p = transform().position();
    // The goal is an offset from the current position, so a new call replaces the old goal and
    // does not add to it.
    _newPosition = {p.x + x, p.y + y, p.z};
    IsMoving = true;
    enabled = true;
}

void CameraControl::SetPosition(Vec2 position) {
    Object* axis = MainAxis.get();
    if (!axis) return;
    // Keeps the depth. A glide under way is not cancelled: it goes on from the new place to its
    // old goal.
    axis->transform.setPosition({position.x, position.y, axis->transform.position().z});
}

void CameraControl::DetermineNextShakePosition() {
    Random& r = engine().random();
    float rx = r.range(-_shakeIntensity, _shakeIntensity);
    float ry = r.range(-_shakeIntensity, _shakeIntensity);
    // The goal carries the axis's own z, so a leg does not change its depth.
    float z = ShakeAxis ? ShakeAxis->transform.localPosition().z : 0.0f;
    _nextShakePosition = {rx, ry, z};
}

void CameraControl::Shake(float intensity, int shakes, float speed) {
    enabled = true;
    _shakeCount = shakes;
    _shakeIntensity = intensity;
    _shakeSpeed = speed;
    _isShaking = true;
    // The unseen motion starts where the axis is, so with shakeMoves off the legs are still
    // travelled and counted.
    if (ShakeAxis) _quietShake = ShakeAxis->transform.localPosition();
    DetermineNextShakePosition();
}

void CameraControl::onFrame() {
    float dt = engine().time().frameDelta();
    if (IsMoving) {
        if (Object* axis = MainAxis.get()) {
            Vec3 p = moveTowards(axis->transform.position(), _newPosition, dt * _currentMoveSpeed);
            axis->transform.setPosition(p);
            // The test is strict, so SnapDistance must be above zero for a glide to end.
            if ((p.xy() - _newPosition.xy()).length() < SnapDistance) {
                axis->transform.setPosition(_newPosition);
                IsMoving = false;
                if (!_isShaking) enabled = false;
            }
        } else {
            IsMoving = false;
        }
    }
    if (_isShaking) {
        Object* axis = ShakeAxis.get();
        if (!axis) {
            _isShaking = false;
        } else {
            Vec3 from = shakeMoves ? axis->transform.localPosition() : _quietShake;
            Vec3 p = moveTowards(from, _nextShakePosition, dt * _shakeSpeed);
            if (shakeMoves) {
                axis->transform.setLocalPosition(p);
            } else {
                _quietShake = p;
                // The axis is held at rest while _quietShake travels in its place. This also
                // brings it back if the setting is turned off in the middle of a shake.
                axis->transform.setLocalPosition({_baseX, _baseY, axis->transform.localPosition().z});
            }
            // Inclusive, so that a shake of no intensity still counts its legs and ends.
            if ((p.xy() - _nextShakePosition.xy()).length() <= _shakeIntensity / 5) {
                // At intensity 0.05 a leg is done within 0.01 of its goal. With 5 shakes, four
                // legs go to random points and the fifth heads for rest; with 1 there is a single
                // random leg, then the jump to rest below.
                --_shakeCount;
                if (_shakeCount <= 0) {
                    _isShaking = false;
                    // The last leg may stop a little short, so the exact rest place is set and
                    // repeated shakes leave no drift.
                    axis->transform.setLocalPosition({_baseX, _baseY, axis->transform.localPosition().z});
                    if (!IsMoving) enabled = false;
                } else if (_shakeCount == 1) {
                    _nextShakePosition = {_baseX, _baseY, axis->transform.localPosition().z};
                } else {
                    DetermineNextShakePosition();
                }
            }
        }
    }
    // Also covers an axis that has gone: the branches above clear the flag but leave the component
    // enabled.
    if (!IsMoving && !_isShaking) enabled = false;
}

}  // namespace vs
