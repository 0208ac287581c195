#pragma once
#include <istream>

#include "Score.h"

// Reads a score (format in tools/README.md) and checks that every name it uses exists and every
// section's rows are equally long. Throws LineError at the first fault.
Score readScore(std::istream& in);
