#pragma once
#include <vector>

#include "Score.h"

// Plays a score into one loop of mono samples, scaled so the loudest is score.peak. Every note,
// its release included, ends by the last sample and the first starts from silence, so the file
// loops without a click and no tail spills across the loop point.
std::vector<float> renderScore(const Score& score, int sampleRate);

// The same mix before it is scaled to the peak: voices at their own volumes.
std::vector<double> mixScore(const Score& score, int sampleRate);
