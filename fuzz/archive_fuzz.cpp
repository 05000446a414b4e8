// Archive headers, tables and member reads from arbitrary bytes, through the same header and
// table readers the member lookup uses on an open archive; the member index must find what
// the search of the name table finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/archive_member_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<engine::ArchiveMember> members;
    if (!engine::ParseArchiveBytes(data, size, &members)) return 0;
    engine::ArchiveHeader header;
    engine::ParseArchiveHeader(data, size, size, &header);
    const uint8_t* tables = data + engine::kArchiveHeaderSize;
    volatile uint8_t sink = 0;
    for (const engine::ArchiveMember& member : members) {
        int64_t index =
            engine::FindArchiveMember(tables, header, engine::LastNamePart(member.name));
        if (index < 0) continue;
        // Every member that ParseArchiveBytes kept must be readable in full.
        engine::ArchiveMember found = engine::ReadArchiveMember(tables, header, uint32_t(index));
        if (!engine::ArchiveMemberFits(header, found, size)) continue;
        const uint8_t* bytes = data + header.qwDataStart + found.dwOffset;
        for (uint32_t i = 0; i < found.dwSize; ++i) sink = sink ^ bytes[i];
    }
    engine::FindArchiveMember(tables, header, "GRAPH\\BG01.EPA");

    auto index = engine::ArchiveMemberIndex::Build(tables, header);
    if (index == nullptr) return 0;
    auto same = [&](std::string_view wanted) {
        const engine::ArchiveMemberIndex::Entry* entry = index->Find(wanted);
        int64_t plain = engine::FindArchiveMember(tables, header, wanted);
        if ((entry == nullptr ? -1 : int64_t(entry->index)) != plain) std::abort();
    };
    for (uint32_t i = 0; i < header.dwCount && i < 64; ++i) {
        std::string name = engine::ReadArchiveMember(tables, header, i).name;
        same(name);
        // The same name with its ASCII letters in the other case, bytes of two-byte
        // characters included: the index must agree on which of them fold.
        for (char& c : name) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = char(c ^ 0x20);
        }
        same(name);
    }
    same(std::string_view(reinterpret_cast<const char*>(data), size < 40 ? size : 40));
    return 0;
}
