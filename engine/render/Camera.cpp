/*
 * Registers the camera's fields with the schema, giving orthographicSize a range of 0 to 200, and
 * looks up the game's camera through the engine.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"

namespace vs {

void Camera::describe(Schema<Camera>& s) {
    s.field("orthographicSize", &Camera::orthographicSize, inRange<0, 200>)
        .field("viewport", &Camera::viewport)
        .field("background", &Camera::background)
        .field("pixelPerfect", &Camera::pixelPerfect)
        .field("fillScreen", &Camera::fillScreen)
        .field("bandSprite", &Camera::bandSprite)
        .field("bandShade", &Camera::bandShade);
}

// Nothing is cached here: each call asks the engine again.
Camera* Camera::main(Engine& engine) { return engine.findComponent<Camera>(); }

}  // namespace vs
