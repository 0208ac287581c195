#pragma once

namespace vs {
// Registers the audio component types for scenes, once: AudioSource.
void registerAudioTypes();
}  // namespace vs
