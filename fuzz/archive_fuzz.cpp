// Archive headers and tables from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<engine::ArchiveMember> members;
    if (!engine::ParseArchiveBytes(data, size, &members)) return 0;
    engine::ArchiveHeader header;
    engine::ParseArchiveHeader(data, size, size, &header);
    for (const engine::ArchiveMember& member : members) {
        engine::FindArchiveMember(data + engine::kArchiveHeaderSize, header, member.name);
    }
    engine::FindArchiveMember(data + engine::kArchiveHeaderSize, header, "GRAPH\\BG01.EPA");
    return 0;
}
