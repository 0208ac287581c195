#pragma once
#include <string>
#include <vector>

// Writes 16-bit mono PCM; returns false when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);
