#pragma once
// Writes that last: when a call returns, the bytes are on the disk (in a browser, on their way to
// the page's own storage), so a crash, a power cut or a closed tab a moment later loses nothing.
// Each call answers what went wrong in one line, or nothing on success; none throws.
#include <filesystem>
#include <string>

namespace vs::durable {

// The bytes as the whole of `file` (created, or emptied first), forced to the disk.
std::string write(const std::filesystem::path& file, const std::string& bytes);
// `file` replaced whole or not at all: the bytes go to FILE.tmp, are forced to the disk and the
// temp takes the file's place; the folder is then synced.
std::string replace(const std::filesystem::path& file, const std::string& bytes);
// The bytes added at the end of `file` (created when missing) in one write, forced to the disk.
std::string append(const std::filesystem::path& file, const std::string& bytes);
// Makes the renames in this folder last as well: on a desktop the folder is synced (best effort);
// in a browser the page writes its files back to its own storage.
void syncFolder(const std::filesystem::path& dir);

}  // namespace vs::durable
