#include "engine/render/ScreenViewport.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"

namespace vs {

namespace {
constexpr int kMaxViewSide = 4095;  // a camera zoomed far out must not ask for a giant texture
}

ScreenViewport fitScreenViewport(const Camera* camera, int screenW, int screenH) {
    screenW = std::max(screenW, 0);
    screenH = std::max(screenH, 0);
    ScreenViewport out{0, 0, screenW, screenH};
    if (!camera) return out;
    // Fractions from the bottom-left to whole pixels from the top-left, kept on screen.
    const Rect& v = camera->viewport;
    auto px = [](float f, int side) { return std::clamp(static_cast<int>(std::lround(f * side)), 0, side); };
    const int x0 = px(v.x, screenW), x1 = px(v.x + v.w, screenW);
    const int y0 = px(v.y, screenH), y1 = px(v.y + v.h, screenH);
    out = {x0, screenH - y1, x1 - x0, y1 - y0};
    if (out.empty()) return out;

    out.viewH = std::clamp(static_cast<int>(std::lround(2.0 * camera->orthographicSize * kWorldPixelsPerUnit)), 1, kMaxViewSide);
    out.viewW = std::clamp(static_cast<int>(std::lround(static_cast<double>(out.viewH) * out.w / out.h)), 1, kMaxViewSide);
    if (out.w % out.viewW == 0 && out.h % out.viewH == 0 && out.w / out.viewW == out.h / out.viewH)
        out.wholeScale = out.w / out.viewW;
    if (!camera->pixelPerfect || !(camera->orthographicSize > 0)) return out;
    const int k = std::min(out.w / out.viewW, out.h / out.viewH);
    if (k < 1) return out;  // smaller than 1:1: the best fit, fractional
    const int w = out.viewW * k, h = out.viewH * k;
    out.x += (out.w - w) / 2;
    out.y += (out.h - h) / 2;
    out.w = w;
    out.h = h;
    out.wholeScale = k;
    return out;
}

}  // namespace vs
