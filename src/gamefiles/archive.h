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

// With the archive open in h (positioned at its start): finds the last name part of name,
// sets h->dwBase, leaves the file at the member's first byte and returns the member's size;
// 0 when the archive is malformed, the name is not there, or the member's data does not lie
// inside the file.
uint32_t LocateArchiveMember(GameFileHandle* h, const char* name);

// How LocateArchiveMember finds the name: by a search of the name table read for every open
// (the plain way), or through an index of the archive's names kept while the file is
// unchanged. Both find the same member; tests and benchmarks compare them.
enum class MemberLookup : uint8_t { Plain, Indexed };
void SetMemberLookupForTesting(MemberLookup lookup);

}  // namespace engine
