// What every fuzz target shares: a quiet log, a scratch folder of its own, and the game's types.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vs::fuzz {

// Once per process: SDL without a display or a sound device, the log silenced, every component
// type registered.
void setUp();

// A fresh scratch folder for this process (under /dev/shm when there is one: saves are fsynced).
const std::filesystem::path& scratch();

// A copy of the game's assets folder's shape, with scenes/ sprites/ templates/ patterns/ audio/
// fonts/ linked to the real ones except the one folder named `own`, which is empty and writable.
std::filesystem::path assetsWithOwn(const std::string& own);

void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size);

}  // namespace vs::fuzz
