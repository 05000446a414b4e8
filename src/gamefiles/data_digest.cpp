/*
 * Hashes the leading bytes of each file named in g_apszDigestFiles and compares the hex text with
 * the expected digest, in list order, stopping at the first file that fails.
 */
#include "gamefiles/data_digest.h"

#include <cstring>
#include <string>
#include <vector>

#include "gamefiles/data_digests.h"
#include "gamefiles/game_file.h"
#include "gamefiles/md5.h"
#include "gamefiles/program_folder.h"

namespace engine {

const char* const g_apszDigestFiles[kDigestFileCount + 1] = {"GAME.ini", "BGM.ini",     "BGM.dat",
                                                             "SE.dat",   "graphic.bin", nullptr};

const DataDigests& BuiltInDataDigests() {
    static const DataDigests kDigests = {kDigestGameIni, kDigestBgmIni, kDigestBgmDat, kDigestSeDat,
                                         kDigestGraphicBin};
    return kDigests;
}

bool ComputeDataFileDigest(const char* file_name, char hex[33]) {
    std::string path = std::string(g_szProgramFolder) + file_name;
    GameFileHandle* h = OpenGameFile(path.c_str(), nullptr);
    if (h == nullptr) return false;
    uint32_t size = GetGameFileSize(h);
    // A file shorter than kDigestedBytes is hashed over its own length only: a 3000-byte file
    // gives the MD5 of those 3000 bytes, not of the zero-filled buffer.
    uint32_t count = size < kDigestedBytes ? size : uint32_t(kDigestedBytes);
    std::vector<uint8_t> buffer(kDigestedBytes, 0);
    bool read = ReadGameFilePart(h, buffer.data(), 0, count) != 0;
    // Closed before the read result is tested, so the handle is released on both paths.
    CloseGameFile(h);
    if (!read) return false;
    Md5Hex(buffer.data(), count, hex);
    return true;
}

bool CheckDataFiles(const DataDigests& expected, int* files_checked) {
    if (files_checked != nullptr) *files_checked = 0;
    for (int i = 0; g_apszDigestFiles[i] != nullptr; ++i) {
        // Set before the file is opened, so after a false result it holds the 1-based position of
        // the file that failed to open, read or match.
        if (files_checked != nullptr) *files_checked = i + 1;
        char hex[33];
        if (!ComputeDataFileDigest(g_apszDigestFiles[i], hex)) return false;
        // A null expected digest counts as a mismatch.
        if (expected[size_t(i)] == nullptr || std::strcmp(hex, expected[size_t(i)]) != 0) {
            return false;
        }
    }
    return true;
}

bool CheckDataFiles() {
    return CheckDataFiles(BuiltInDataDigests());
}

}  // namespace engine
