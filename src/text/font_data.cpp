/*
 * Loads the custom glyph files from the game archive into one list kept for the process, indexes
 * each file's records and answers lookups by file number or by glyph size. LoadFontDataFiles reads
 * each numbered file and hands it to ParseFontDataFile, which checks the header and records where
 * each code's bitmap starts. The lookups then search the list linearly, first for the file and
 * then for the code. Returned bitmap pointers point into the stored file images, which
 * FreeFontDataFiles frees.
 */
#include "text/font_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamefiles/game_file.h"

namespace engine {

namespace {

constexpr uint32_t kFontDataFiles = 100;
constexpr uint32_t kMaxGlyphSize = 256;

std::vector<FontDataFile>& Files() {
    static std::vector<FontDataFile> files;
    return files;
}

// Little-endian read. The caller keeps offset + 4 within the image; the header check makes offsets
// 12..31 safe.
uint32_t ReadU32(const std::vector<uint8_t>& image, size_t offset) {
    return uint32_t(image[offset]) | uint32_t(image[offset + 1]) << 8 |
           uint32_t(image[offset + 2]) << 16 | uint32_t(image[offset + 3]) << 24;
}

const FontDataFile* FileWithId(uint32_t id) {
    for (const FontDataFile& file : Files()) {
        if (file.id == id) return &file;
    }
    return nullptr;
}

// A linear search, so with duplicate codes the first record wins.
const FontDataGlyph* FindCode(const FontDataFile& file, uint16_t code) {
    for (const FontDataGlyph& glyph : file.index) {
        if (glyph.code == code) return &glyph;
    }
    return nullptr;
}

}  // namespace

bool ParseFontDataFile(std::vector<uint8_t> image, uint32_t id, FontDataFile* out) {
    if (image.size() < kFontDataHeaderBytes) return false;
    FontDataFile file;
    file.id = id;
    file.glyph_count = ReadU32(image, 12);
    file.glyph_size = ReadU32(image, 16);
    file.word20 = ReadU32(image, 20);
    file.full_bytes = ReadU32(image, 24);
    file.half_bytes = ReadU32(image, 28);
    // Every bitmap must hold the cell the glyph size asks for, or drawing would read past it.
    const uint64_t size = file.glyph_size;
    if (size < 1 || size > kMaxGlyphSize) return false;
    // Example: size 16 needs 256 full-width bytes and 8 * 16 = 128 half-width bytes; size 15 needs
    // 225 and 120.
    if (file.full_bytes < size * size || file.half_bytes < (size + 1) / 2 * size) return false;
    // Each record takes at least its code, so a count the file cannot hold is refused before
    // anything is allocated for it.
    if (file.glyph_count > (image.size() - kFontDataHeaderBytes) / 2) return false;
    file.index.reserve(file.glyph_count);
    uint64_t offset = kFontDataHeaderBytes;
    for (uint32_t i = 0; i < file.glyph_count; ++i) {
        // Offsets are 64-bit, so a huge bitmap length cannot wrap past this check or the one
        // below.
        if (offset + 2 > image.size()) return false;
        const uint16_t code = static_cast<uint16_t>(image[offset] | (image[offset + 1] << 8));
        const uint64_t bitmap = offset + 2;
        offset = bitmap + file.BitmapBytes(code);
        if (offset > image.size()) return false;
        file.index.push_back(FontDataGlyph{code, static_cast<uint32_t>(bitmap)});
    }
    file.image = std::move(image);
    *out = std::move(file);
    return true;
}

uint32_t LoadFontDataFiles() {
    for (uint32_t n = 0; n < kFontDataFiles; ++n) {
        char name[16];
        // Gives names such as fontdata.007.
        std::snprintf(name, sizeof(name), "%s%.3u", "fontdata.", n);
        // A missing file is skipped; one that cannot be read in full or parsed fails the load.
        GameFileHandle* handle = OpenGameFile(name, "archive.dat");
        if (!handle) continue;
        std::vector<uint8_t> image;
        const bool read = ReadWholeGameFile(handle, &image);
        CloseGameFile(handle);
        FontDataFile file;
        if (!read || !ParseFontDataFile(std::move(image), n, &file)) return 0;
        Files().push_back(std::move(file));
    }
    return 1;
}

void FreeFontDataFiles() {
    Files().clear();
    Files().shrink_to_fit();
}

const std::vector<FontDataFile>& LoadedFontDataFiles() {
    return Files();
}

bool IsCustomGlyph(uint32_t font_type, uint16_t code) {
    // A code in 0xFF00..0xFFFF is a special glyph whatever the font type.
    if ((code >> 8) == 0xFF) return true;
    return FileWithId(font_type) != nullptr;
}

const uint8_t* FindCustomGlyph(uint32_t font_type, uint16_t code, int32_t* size, uint32_t* bytes,
                               uint32_t* word20) {
    const FontDataFile* file = nullptr;
    if ((code >> 8) == 0xFF) {
        for (const FontDataFile& candidate : Files()) {
            // Without a size to match, no file is chosen and the result is null.
            if (size && int64_t(candidate.glyph_size) == *size) {
                file = &candidate;
                break;
            }
        }
    } else {
        file = FileWithId(font_type);
        if (file && size) *size = static_cast<int32_t>(file->glyph_size);
    }
    if (!file) return nullptr;
    // bytes and word20 are written even when the code is absent and null is returned.
    if (bytes) *bytes = file->BitmapBytes(code);
    if (word20) *word20 = file->word20;
    const FontDataGlyph* glyph = FindCode(*file, code);
    return glyph ? file->Bitmap(*glyph) : nullptr;
}

bool GetFontDataGlyph(uint32_t id, uint16_t code, uint8_t* out, uint32_t out_size) {
    const FontDataFile* file = FileWithId(id);
    if (!file || !out) return false;
    const FontDataGlyph* glyph = FindCode(*file, code);
    if (!glyph) return false;
    // Copies at most the bitmap's length and leaves the rest of out untouched.
    std::memcpy(out, file->Bitmap(*glyph), std::min(out_size, file->BitmapBytes(code)));
    return true;
}

}  // namespace engine
