// The desktop's half of durable::syncFolder; DurableFolderWeb.cpp is the browser's.
#ifndef __EMSCRIPTEN__
#include "engine/platform/DurableFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vs::durable {

#ifdef _WIN32
void syncFolder(const std::filesystem::path&) {}
#else
// Best effort: makes the renames themselves survive a power cut.
void syncFolder(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}
#endif

}  // namespace vs::durable
#endif
