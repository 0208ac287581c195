#pragma once
#include <string>

namespace vs {

class Engine;

// Opens an address in the system browser. A headless run only writes it to the log.
void openUrl(Engine& engine, const std::string& url);

}  // namespace vs
