#pragma once
#include <string>

namespace vs {

class Engine;

// Puts text on the system clipboard. A headless run only writes it to the log.
void copyToClipboard(Engine& engine, const std::string& text);

}  // namespace vs
