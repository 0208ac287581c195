// vaultspire-art TOOLS_ART_DIR ASSETS_SPRITES_DIR
// Regenerates <sheet>.png and <sheet>.json for every <sheet>.txt beside palette.txt.
#include "art_error.h"
#include "json_index.h"
#include "palette.h"
#include "png_writer.h"
#include "sheet_packer.h"
#include "sheet_parser.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Status 1 is for failures after the sheets have loaded, including missing PNG support; status 2
// is for a wrong argument count or input that cannot be read or parsed.
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;
constexpr int kPixelsPerUnit = 16;  // one tile = one world unit = 16 px
constexpr int kMaxRowWidth = 256;
constexpr const char* kPaletteFile = "palette.txt";

// Sorted by file name so every run visits the sheets in the same order.
std::vector<fs::path> findSheetFiles(const fs::path& artDir) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(artDir)) {
        const fs::path& path = entry.path();
        // The palette shares the .txt extension, so it is excluded by name. Subfolders are not
        // searched, because directory_iterator does not descend.
        if (entry.is_regular_file() && path.extension() == ".txt" && path.filename() != kPaletteFile) files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Sheet> loadAllSheets(const fs::path& artDir) {
    // Checked first so that a wrong folder is reported as such, not as a palette that cannot be
    // opened.
    if (!fs::is_directory(artDir)) throw ArtError(artDir.string(), "not a directory");
    const Palette palette = loadPalette((artDir / kPaletteFile).string());
    std::vector<Sheet> sheets;
    for (const fs::path& file : findSheetFiles(artDir)) {
        const std::string name = file.stem().string();
        // The stem becomes Sheet::name and the stem of both output files, so it is checked before
        // parsing: "my sheet.txt" is refused for the space.
        if (!isPlainName(name)) throw ArtError(file.string(), "sheet file name may only use a-z A-Z 0-9 _ -");
        sheets.push_back(loadSheet(file.string(), name, palette));
    }
    if (sheets.empty()) throw ArtError(artDir.string(), "no sheet files (*.txt besides palette.txt)");
    return sheets;
}

bool writeTextFile(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// Writes the PNG and then the JSON of each sheet and returns the exit status. It stops at the
// first failure; sheets finished before that keep their new files.
int writeAllSheets(const std::vector<Sheet>& sheets, const fs::path& outDir) {
    std::error_code error;
    // The error_code overload reports failure through its argument instead of throwing, which
    // matters because main calls this function outside its try block. A directory that already
    // exists is not an error.
    fs::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "vaultspire-art: cannot create %s: %s\n", outDir.string().c_str(), error.message().c_str());
        return kExitWriteFailed;
    }
    for (const Sheet& sheet : sheets) {
        // One packing result feeds both the image and the index, so the two are built from the
        // same layout.
        const PackedSheet packed = packFrames(sheet, kMaxRowWidth);
        const fs::path pngPath = outDir / (sheet.name + ".png");
        const fs::path jsonPath = outDir / (sheet.name + ".json");
        const std::string pngError = writeSheetPng(sheet, packed, pngPath.string());
        if (!pngError.empty()) {
            std::fprintf(stderr, "vaultspire-art: %s\n", pngError.c_str());
            return kExitWriteFailed;
        }
        if (!writeTextFile(jsonPath, formatSheetIndex(sheet, packed, kPixelsPerUnit))) {
            std::fprintf(stderr, "vaultspire-art: cannot write %s\n", jsonPath.string().c_str());
            return kExitWriteFailed;
        }
        std::printf("%s: %zu frames, %dx%d px\n", pngPath.string().c_str(), sheet.frames.size(), packed.width, packed.height);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vaultspire-art TOOLS_ART_DIR ASSETS_SPRITES_DIR\n");
        return kExitBadInput;
    }
    std::vector<Sheet> sheets;
    try {
        // Every sheet is read before anything is written, so a broken file leaves the old output intact.
        sheets = loadAllSheets(argv[1]);
    } catch (const ArtError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kExitBadInput;
    } catch (const fs::filesystem_error& error) {
        std::fprintf(stderr, "vaultspire-art: %s\n", error.what());
        return kExitBadInput;
    }

    // IMG_Init returns a mask of the formats it has ready, so the PNG bit is tested rather than
    // the whole value.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "vaultspire-art: PNG support unavailable: %s\n", IMG_GetError());
        return kExitWriteFailed;
    }
    const int status = writeAllSheets(sheets, argv[2]);
    IMG_Quit();
    return status;
}
