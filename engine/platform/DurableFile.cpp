#include "engine/platform/DurableFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vs::durable {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
std::FILE* openForWriting(const fs::path& path, const char* mode) {
    return _wfopen(path.c_str(), mode[0] == 'a' ? L"ab" : L"wb");
}
bool syncToDisk(std::FILE* f) { return _commit(_fileno(f)) == 0; }
#else
std::FILE* openForWriting(const fs::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }
bool syncToDisk(std::FILE* f) { return fsync(fileno(f)) == 0; }
#endif

std::string errnoText() { return std::error_code(errno, std::generic_category()).message(); }

// "e": the file is not handed to a program the game starts while it is open.
std::string writeWith(const fs::path& path, const std::string& bytes, const char* mode) {
    std::FILE* f = openForWriting(path, mode);
    if (!f) return "cannot open " + path.string() + ": " + errnoText();
    std::string problem;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0)
        problem = "cannot write " + path.string() + ": " + errnoText();
    else if (!syncToDisk(f))
        problem = "cannot flush " + path.string() + " to disk: " + errnoText();
    if (std::fclose(f) != 0 && problem.empty()) problem = "cannot close " + path.string() + ": " + errnoText();
    return problem;
}

}  // namespace

std::string write(const fs::path& file, const std::string& bytes) { return writeWith(file, bytes, "wbe"); }

// One fwrite of the whole buffer on a file opened for appending: the line lands after whatever
// is there, never in the middle of it.
std::string append(const fs::path& file, const std::string& bytes) { return writeWith(file, bytes, "abe"); }

std::string replace(const fs::path& file, const std::string& bytes) {
    fs::path temp = file;
    temp += ".tmp";
    std::error_code ec;
    if (std::string problem = write(temp, bytes); !problem.empty()) {
        fs::remove(temp, ec);
        return problem;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return "cannot move " + temp.string() + " into place: " + ec.message();
    }
    syncFolder(file.parent_path());
    return {};
}

}  // namespace vs::durable
