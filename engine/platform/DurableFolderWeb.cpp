// The browser's half of durable::syncFolder; DurableFolder.cpp is the desktop's.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/platform/DurableFile.h"

namespace vs::durable {

// In a browser the files live in memory until the page writes them back to its own storage.
void syncFolder(const std::filesystem::path&) { EM_ASM(if (Module['vsSyncSaves']) Module['vsSyncSaves']();); }

}  // namespace vs::durable
#endif
