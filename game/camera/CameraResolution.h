#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Keeps the picture 9:16 on any screen: the camera's viewport shrinks and the bands outside it
// are black. A desktop window changes size, so the fit is checked again every drawn frame.
class CameraResolution : public Component {
public:
    static void describe(Schema<CameraResolution>& s);

    int ScreenSizeX = 0;
    int ScreenSizeY = 0;

    void RescaleCamera();
    void onStart() override;
    void onPreCull() override;
};

// The viewport that shows a 9:16 picture on a screen of this size.
Rect letterbox(float width, float height);

}  // namespace vs
