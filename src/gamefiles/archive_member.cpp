// Finding a member in an archive file that is open in a game-file handle.
#include <memory>
#include <new>

#include "gamefiles/archive.h"
#include "gamefiles/game_file.h"

namespace engine {
namespace {

// Reads exactly size bytes at the current position; false on a short read or an error.
bool ReadExactly(platform::HostFile& file, void* buffer, size_t size) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        int64_t got = file.Read(out, size);
        if (got <= 0) return false;
        out += got;
        size -= size_t(got);
    }
    return true;
}

}  // namespace

uint32_t LocateArchiveMember(GameFileHandle* h, const char* name) {
    if (h == nullptr || !h->hFile || name == nullptr) return 0;
    platform::HostFile& file = *h->hFile;
    int64_t file_size = file.Size();
    if (file_size < 0) return 0;
    uint8_t bytes[kArchiveHeaderSize];
    ArchiveHeader header;
    if (!ReadExactly(file, bytes, sizeof bytes) ||
        !ParseArchiveHeader(bytes, sizeof bytes, uint64_t(file_size), &header)) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> tables(new (std::nothrow) uint8_t[header.qwTablesSize + 1]);
    if (!tables || !ReadExactly(file, tables.get(), header.qwTablesSize)) return 0;
    int64_t index = FindArchiveMember(tables.get(), header, LastNamePart(name));
    if (index < 0) return 0;
    ArchiveMember member = ReadArchiveMember(tables.get(), header, uint32_t(index));
    if (!ArchiveMemberFits(header, member, uint64_t(file_size))) return 0;
    h->dwBase = uint32_t(header.qwDataStart + member.dwOffset);
    if (file.Seek(h->dwBase, 0) != int64_t(h->dwBase)) return 0;
    return member.dwSize;
}

}  // namespace engine
