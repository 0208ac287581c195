#pragma once

namespace vs {

class Camera;

// The world is drawn at 16 pixels per unit (one tile) before it is scaled to the screen.
constexpr int kWorldPixelsPerUnit = 16;

// Where the main camera's picture lands on a screen, in whole pixels from the top-left, and the
// low-resolution view that is scaled into it. The renderer draws there and the UI is laid out
// and hit-tested there, so what is drawn and what is touched always agree.
struct ScreenViewport {
    int x = 0, y = 0, w = 0, h = 0;
    int viewW = 0, viewH = 0;  // the world's view in low-resolution pixels (0 without a camera)
    int wholeScale = 0;        // screen pixels per view pixel when it is a whole number, else 0

    bool empty() const { return w <= 0 || h <= 0; }
};

// The camera's viewport fraction in pixels; with the camera's pixelPerfect on and room for at
// least 1:1, shrunk to the largest whole multiple of the view, centred (bands take the rest).
// Without a camera: the whole screen.
ScreenViewport fitScreenViewport(const Camera* camera, int screenW, int screenH);

}  // namespace vs
