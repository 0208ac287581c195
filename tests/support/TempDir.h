#pragma once
// A folder of a test's own under the system's temporary folder, made fresh and removed with it.
// It is a path, so `dir / "settings.json"` and `dir.string()` read as they would on a path.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vs::test {

class TempDir : public std::filesystem::path {
public:
    // `label` starts the folder's name ("vs_LABEL_XXXXXX"), so a folder left by a crash says whose it was.
    explicit TempDir(std::string label = "test") {
        for (char& c : label)
            if (c == '/') c = '_';  // table rows are named "Rows/Suite.Test/3"
        std::string pattern = (std::filesystem::temp_directory_path() / ("vs_" + label + "_XXXXXX")).string();
        // mkdtemp makes a name no other test program (nor a second copy of this one) holds.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder: " + pattern);
        std::filesystem::path::operator=(pattern);
    }
    ~TempDir() {
        std::error_code ec;  // a test that already removed it (or made it read-only) does not fail here
        std::filesystem::permissions(*this, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(*this, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return *this; }
};

}  // namespace vs::test
