#pragma once
#include <functional>
#include <string>

namespace vs {

class Engine;

// Opens an address in the system browser. A headless run or a replay only writes it to the log.
// `failed` hears, a moment later, that no browser could open it (the desktop has no opener, or
// its opener gave up), so that the player can be offered the address another way.
void openUrl(Engine& engine, const std::string& url, std::function<void()> failed = {});

}  // namespace vs
