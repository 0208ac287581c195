#pragma once

namespace vs {
// Registers the UI's component types for scenes, once: Canvas, Panel, Image, Text, Button,
// OnScreenControl, Slider, TextInput.
void registerUiTypes();
}  // namespace vs
