// Archive files: a 16-byte header, a name table, a location table and the data area.
//
//   offset 0   11 bytes  signature (not examined)
//   offset 11  1 byte    version: '2' = names of 32 bytes, anything else = names of 16 bytes
//   offset 12  u32       N, the number of members
//   offset 16  N names, NUL-padded; then N pairs (u32 offset, u32 size); then the data area.
//
// A member's data starts at 16 + N * (name width + 8) + its offset. All numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct GameFileHandle;

constexpr size_t kArchiveHeaderSize = 16;

struct ArchiveHeader {
    uint32_t dwCount = 0;
    uint32_t dwNameWidth = 0;   // 32 or 16
    uint64_t qwTablesSize = 0;  // N * (name width + 8)
    uint64_t qwDataStart = 0;   // 16 + tables size
};

struct ArchiveMember {
    std::string name;
    uint32_t dwOffset = 0;
    uint32_t dwSize = 0;
};

// Reads the header; false when fewer than 16 bytes are given or when the tables it announces
// do not fit in a file of file_size bytes.
bool ParseArchiveHeader(const uint8_t* bytes, size_t size, uint64_t file_size,
                        ArchiveHeader* header);

// Member index of the tables (the bytes after the header, qwTablesSize of them). A name is
// read up to its NUL or the end of its field.
ArchiveMember ReadArchiveMember(const uint8_t* tables, const ArchiveHeader& header, uint32_t index);

// The first member whose name equals wanted without regard to case; -1 when none does.
int64_t FindArchiveMember(const uint8_t* tables, const ArchiveHeader& header,
                          std::string_view wanted);

// The part of a path after its last separator (the whole path when there is none).
std::string_view LastNamePart(std::string_view path);

// True when the member's data lies inside a file of file_size bytes.
bool ArchiveMemberFits(const ArchiveHeader& header, const ArchiveMember& member,
                       uint64_t file_size);

// The members of a whole archive held in memory; false when the header or the tables do not
// fit. Members whose data lies outside the bytes are left out.
bool ParseArchiveBytes(const uint8_t* data, size_t size, std::vector<ArchiveMember>* members);

// With the archive open in h: finds the last name part of name, sets h->dwBase, puts h's
// position at the member's first byte and returns the member's size; 0 when the archive is
// malformed, the name is not there, or the member's data does not lie inside the file.
uint32_t LocateArchiveMember(GameFileHandle* h, const char* name);

// Opens in h the member of the archive at archive_path that LocateArchiveMember finds for
// name: h gets the archive's file, dwBase and the member's first byte as its position. Returns
// the member's size; 0 when the archive does not open or holds no such member.
uint32_t OpenArchiveMember(GameFileHandle* h, const char* archive_path, const char* name);

// While held (the life of the archive index), an archive opened for a member stays open with
// the index of its names, and later members of it are opened without asking the host
// anything; their handles share the open file. The archives are the game's read-only data: a
// change the engine makes to any file drops the held archives (they are opened again when
// next needed), but an archive that another program replaces or rewrites meanwhile is not
// looked at again: its members are read from the file as it was first opened (replaced) or
// at the places its first reading gave (rewritten in place).
void HoldArchiveFiles(bool hold);

// How members are found: Plain opens the archive and searches its name table in order for
// every member (the reference); Indexed opens the archive for every member and looks the name
// up in an index of its names kept while the file is unchanged; Held (the default) is Indexed
// with the archives held open while HoldArchiveFiles says so. All find the same member; tests
// and benchmarks compare them.
enum class MemberLookup : uint8_t { Plain, Indexed, Held };
void SetMemberLookupForTesting(MemberLookup lookup);

}  // namespace engine
