/*
 * Fits a 9:16 viewport to the screen and recomputes it only when the whole-pixel size differs from
 * the last one handled, which keeps the check in onPreCull cheap.
 */
#include "game/camera/CameraResolution.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace vs {

void CameraResolution::describe(Schema<CameraResolution>& s) {
    s.field("ScreenSizeX", &CameraResolution::ScreenSizeX).field("ScreenSizeY", &CameraResolution::ScreenSizeY);
    s.op("RescaleCamera", &CameraResolution::RescaleCamera);
}

Rect letterbox(float width, float height) {
    // The screen's aspect relative to 9:16; below 1 the bands lie above and below. A 1000 by 1000
    // screen gives about 1.78, so the viewport is 0.5625 wide and starts at x = 0.21875.
    double a = (static_cast<double>(width) / static_cast<double>(height)) / 0.5625;
    if (a < 1) return {0, static_cast<float>((1 - a) / 2), 1, static_cast<float>(a)};
    double w = 1 / a;
    return {static_cast<float>((1 - w) / 2), 0, static_cast<float>(w), 1};
}

void CameraResolution::onStart() { RescaleCamera(); }

void CameraResolution::onPreCull() { RescaleCamera(); }

void CameraResolution::RescaleCamera() {
    Vec2 screen = engine().screenSize();
    int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    if (w == ScreenSizeX && h == ScreenSizeY) return;
    // Keeps a zero height out of the division in letterbox.
    if (w <= 0 || h <= 0) return;
    if (Camera* camera = object().get<Camera>()) camera->viewport = letterbox(screen.x, screen.y);
    ScreenSizeX = w;
    ScreenSizeY = h;
}

}  // namespace vs
