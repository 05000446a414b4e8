#include "graphics/image_files.h"

#include <cstring>
#include <string>

#include "common/byte_fields.h"
#include "gamefiles/game_file.h"
#include "gamefiles/program_folder.h"
#include "gamefiles/startup_config.h"
#include "graphics/pixel_scalers.h"

namespace engine {

namespace {

// Thumbnails are made from the whole 800 x 600 screen.
constexpr int32_t kThumbSourceWidth = 800;
constexpr int32_t kThumbSourceHeight = 600;
constexpr int32_t kThumbHeaderBytes = 16;

bool IsLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Reads a file found through the game-file layer (default archive archive.dat) whole.
bool ReadWholeGameFile(const std::string& path, std::vector<uint8_t>* bytes) {
    if (path.size() >= kPathSize) return false;
    GameFileHandle* file = OpenGameFile(path.c_str(), "archive.dat");
    if (!file) return false;
    bytes->assign(GetGameFileSize(file), 0);
    bool ok = ReadGameFile(file, bytes->data()) != 0;
    if (ok) {
        WaitGameFileRead(file);
        // A truncated file gives what it holds; the decoders check every size against it.
        bytes->resize(GetGameFileReadCount(file));
    }
    CloseGameFile(file);
    return ok;
}

// The bytes of a save-game thumbnail the decoder uses: its header and its pixels. The header
// gives the size a thumbnail this engine writes must have; a file of any other size, or with
// a size no thumbnail has, is refused before anything past the header is read, so that a
// file made to look like a thumbnail cannot hold the game up for its length.
bool ReadThumbnailFile(const std::string& path, std::vector<uint8_t>* bytes) {
    if (path.size() >= kPathSize) return false;
    GameFileHandle* file = OpenGameFile(path.c_str(), "archive.dat");
    if (!file) return false;
    uint8_t header[kThumbHeaderBytes] = {};
    SeekGameFile(file, 0);
    bool ok = ReadGameFilePart(file, header, 0, kThumbHeaderBytes) &&
              GetGameFileReadCount(file) == kThumbHeaderBytes && header[0] == 'T' &&
              header[1] == 'H';
    ByteReader fields(header + 8, 8);
    const int32_t width = fields.I32(), height = fields.I32();
    ok = ok && ThumbnailSizeFits(width, height) &&
         GetGameFileLength(file) == ThumbnailFileBytes(width, height);
    if (ok) {
        const size_t used = kThumbHeaderBytes + size_t(4) * width * height;
        bytes->assign(header, header + kThumbHeaderBytes);
        bytes->resize(used);
        const uint32_t rest = uint32_t(used - kThumbHeaderBytes);
        ok = ReadGameFilePart(file, bytes->data() + kThumbHeaderBytes, 0, rest) &&
             GetGameFileReadCount(file) == rest;
    }
    CloseGameFile(file);
    return ok;
}

// The extension from the last '.' of the last path component.
std::string_view Extension(std::string_view name) {
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsLeadByte(uint8_t(name[i]))) {
            ++i;
        } else if (IsSeparator(name[i])) {
            start = i + 1;
        }
    }
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < start) return {};
    return name.substr(dot);
}

}  // namespace

bool IsPlainImageName(std::string_view name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    size_t component_start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && IsLeadByte(uint8_t(name[i]))) {
            ++i;  // the trail byte may be 0x5C
            continue;
        }
        if (i < name.size() && name[i] == ':') return false;
        if (i >= name.size() || IsSeparator(name[i])) {
            std::string_view part = name.substr(component_start, i - component_start);
            if (part == "." || part == "..") return false;
            component_start = i + 1;
        }
    }
    return true;
}

bool ReadGraphFile(std::string_view name, std::vector<uint8_t>* bytes) {
    if (!IsPlainImageName(name)) return false;
    return ReadWholeGameFile(std::string(g_szProgramFolder) + "graph\\" + std::string(name), bytes);
}

bool ReadImageFile(std::string_view name, std::vector<uint8_t>* bytes) {
    if (Extension(name) != ".gra") return ReadGraphFile(name, bytes);
    if (!IsPlainImageName(name)) return false;
    return ReadThumbnailFile(std::string(g_szSaveDir) + std::string(name), bytes);
}

bool ThumbnailSizeFits(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= kThumbSourceWidth && height <= kThumbSourceHeight;
}

size_t ThumbnailFileBytes(int32_t width, int32_t height) {
    return size_t(kThumbHeaderBytes) + size_t(8) * size_t(width) * size_t(height);
}

uint32_t WriteThumbnailFile(const char* file_name, const uint32_t* frame, int32_t pitch,
                            int32_t width, int32_t height) {
    if (!file_name || !frame || !ThumbnailSizeFits(width, height)) return 0;
    std::vector<uint8_t> file(ThumbnailFileBytes(width, height), 0);
    std::memcpy(file.data(), "THUM", 4);
    std::memcpy(&file[8], &width, 4);
    std::memcpy(&file[12], &height, 4);
    ResamplePixelsFiltered(frame, kThumbSourceWidth, kThumbSourceHeight, pitch,
                           reinterpret_cast<uint32_t*>(&file[kThumbHeaderBytes]), width, height,
                           width * 4);
    const std::string path = std::string(g_szSaveDir) + file_name;
    return WriteWholeFile(path.c_str(), file.data(), uint32_t(file.size())) ? 1 : 0;
}

}  // namespace engine
