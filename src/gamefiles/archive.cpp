/*
 * Reads the archive format described in its header. ParseArchiveHeader derives the table size and
 * data start from the name width and count, and rejects tables that would pass the file's end;
 * ReadArchiveMember and FindArchiveMember then read names and locations straight from the table
 * bytes. ArchiveMemberFits bounds a member's data, and ParseArchiveBytes chains these for an
 * archive held wholly in memory.
 */
#include "gamefiles/archive.h"

#include <cstring>

#include "platform/text/sjis.h"

namespace engine {
namespace {

uint32_t ReadU32(const uint8_t* p) {
    // Little-endian: bytes 01 02 00 00 give 0x0201 = 513.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string_view MemberName(const uint8_t* tables, const ArchiveHeader& header, uint32_t index) {
    // strnlen stops at the field width, so a name filling its whole field without a NUL is still
    // bounded.
    const char* field = reinterpret_cast<const char*>(tables) + size_t(index) * header.dwNameWidth;
    return std::string_view(field, strnlen(field, header.dwNameWidth));
}

}  // namespace

bool ParseArchiveHeader(const uint8_t* bytes, size_t size, uint64_t file_size,
                        ArchiveHeader* header) {
    if (bytes == nullptr || size < kArchiveHeaderSize) return false;
    ArchiveHeader h;
    h.dwNameWidth = bytes[11] == '2' ? 32 : 16;
    h.dwCount = ReadU32(bytes + 12);
    // Computed in 64 bits so a huge count cannot wrap; example: version '2' with 3 members gives 3
    // x 40 = 120 bytes of tables and data starting at 136.
    h.qwTablesSize = uint64_t(h.dwCount) * (h.dwNameWidth + 8);
    h.qwDataStart = kArchiveHeaderSize + h.qwTablesSize;
    // The count comes from the file: tables that would reach past its end mean a damaged
    // archive, not a huge read.
    if (h.qwDataStart > file_size) return false;
    *header = h;
    return true;
}

ArchiveMember ReadArchiveMember(const uint8_t* tables, const ArchiveHeader& header,
                                uint32_t index) {
    ArchiveMember member;
    member.name = std::string(MemberName(tables, header, index));
    const uint8_t* location =
        tables + size_t(header.dwCount) * header.dwNameWidth + size_t(index) * 8;
    member.dwOffset = ReadU32(location);
    member.dwSize = ReadU32(location + 4);
    return member;
}

std::string_view LastNamePart(std::string_view path) {
    size_t separator = platform::FindLastSeparator(path);
    // A path ending in a separator gives an empty name.
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

int64_t FindArchiveMember(const uint8_t* tables, const ArchiveHeader& header,
                          std::string_view wanted) {
    const std::string folded = platform::FoldName(wanted);
    for (uint32_t i = 0; i < header.dwCount; ++i) {
        std::string_view name = MemberName(tables, header, i);
        // The first match wins, so among duplicate names the lowest index is returned.
        if (name.size() == folded.size() && platform::FoldName(name) == folded) return i;
    }
    return -1;
}

bool ArchiveMemberFits(const ArchiveHeader& header, const ArchiveMember& member,
                       uint64_t file_size) {
    uint64_t start = header.qwDataStart + member.dwOffset;
    // Summed in 64 bits so offset plus size cannot wrap; the start must also fit the 32-bit base
    // that EnterMember stores in a handle.
    return start + member.dwSize <= file_size && start <= 0xFFFFFFFFu;
}

bool ParseArchiveBytes(const uint8_t* data, size_t size, std::vector<ArchiveMember>* members) {
    ArchiveHeader header;
    // The buffer size serves as the file size, so a passed header guarantees the tables lie inside
    // data.
    if (!ParseArchiveHeader(data, size, size, &header)) return false;
    const uint8_t* tables = data + kArchiveHeaderSize;
    for (uint32_t i = 0; i < header.dwCount; ++i) {
        ArchiveMember member = ReadArchiveMember(tables, header, i);
        // Members out of bounds are dropped silently; the result is still true even when none
        // remain.
        if (ArchiveMemberFits(header, member, size)) members->push_back(std::move(member));
    }
    return true;
}

}  // namespace engine
