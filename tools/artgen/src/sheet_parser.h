#pragma once

#include "palette.h"
#include "sheet.h"

#include <string>

// Reads "frame NAME WxH pivot PX PY" blocks, each followed by H rows of W palette characters.
// Throws ArtError naming the file and line of the first fault.
Sheet loadSheet(const std::string& path, const std::string& sheetName, const Palette& palette);

// Sheet and frame names end up in file names and JSON keys, so they stay plain.
bool isPlainName(const std::string& name);
