#pragma once
#include <string>
#include <vector>

// Encodes mono samples (-1..1) as Ogg Vorbis at the given quality (-0.1 to 1; 0.4 is about
// 64 kbit/s at 44.1 kHz). The same samples always give the same bytes: the stream's serial
// number is fixed. Returns false when the file cannot be written.
bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int sampleRate, float quality);
