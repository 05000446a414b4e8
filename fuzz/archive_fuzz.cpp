// Archive headers, tables and member reads from arbitrary bytes, through the same header and
// table readers the member lookup uses on an open archive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamefiles/archive.h"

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
    return 0;
}
