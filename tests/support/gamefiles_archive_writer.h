// Builds archive files byte for byte from their layout: a 16-byte header (11-byte signature,
// version byte, member count), the name table, the location table, then the data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ArchiveFixtureMember {
    std::string name;
    std::vector<uint8_t> data;
};

struct ArchiveFixtureOptions {
    char version = '2';                 // '2': 32-byte names; anything else: 16-byte names
    std::optional<uint32_t> count;      // a count that disagrees with the members
    std::optional<size_t> truncate_at;  // cut the file after this many bytes
    std::vector<uint8_t> padding;       // bytes put in the data area before the members
};

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveFixtureMember>& members,
                                  const ArchiveFixtureOptions& options = {});

// A member of the given text.
ArchiveFixtureMember TextMember(const std::string& name, const std::string& text);

}  // namespace testsupport
