// The start-up check that five data files are the ones the program was built for: the MD5 of
// the first 8192 bytes of each is compared with the digest the program holds for it.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

constexpr int kDigestFileCount = 5;
constexpr size_t kDigestedBytes = 8192;

// "GAME.ini", "BGM.ini", "BGM.dat", "SE.dat", "graphic.bin", then nullptr.
extern const char* const g_apszDigestFiles[kDigestFileCount + 1];

using DataDigests = std::array<const char*, kDigestFileCount>;

// The digests this build holds (data_digests.h), in the order of g_apszDigestFiles.
const DataDigests& BuiltInDataDigests();

// The digest text of one file of the program folder (a plain file, a member of an archive
// listed in archive.ini, or a loose file; no default archive). False when it cannot be opened
// or read.
bool ComputeDataFileDigest(const char* file_name, char hex[33]);

// True when every file matches; false at the first one that does not (later files are not
// opened). files_checked, when given, receives the number of files that were opened.
bool CheckDataFiles(const DataDigests& expected, int* files_checked = nullptr);
bool CheckDataFiles();

}  // namespace engine
