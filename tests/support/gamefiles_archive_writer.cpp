/*
 * Lays out an archive as a 16-byte header, fixed-width name fields, an offset and size pair for
 * each member, the padding and then the member data; the options can miscount the members or
 * truncate the file.
 */
#include "support/gamefiles_archive_writer.h"

#include <cstring>

namespace testsupport {
namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveFixtureMember>& members,
                                  const ArchiveFixtureOptions& options) {
    const size_t width = options.version == '2' ? 32 : 16;
    const char signature[] = "TESTARCHIV";  // 10 characters and the NUL: 11 bytes
    std::vector<uint8_t> out(signature, signature + 11);
    out.push_back(uint8_t(options.version));
    PutU32(&out, options.count.value_or(uint32_t(members.size())));
    for (const ArchiveFixtureMember& m : members) {
        std::vector<uint8_t> field(width, 0);
        // Names are zero-padded to the field width; a name as long as the field or longer is cut
        // and has no terminating NUL.
        std::memcpy(field.data(), m.name.data(), m.name.size() < width ? m.name.size() : width);
        out.insert(out.end(), field.begin(), field.end());
    }
    // Offsets count from the start of the data area: 4 padding bytes with members of 3 and 5 bytes
    // give (4, 3) and (7, 5).
    uint32_t offset = uint32_t(options.padding.size());
    for (const ArchiveFixtureMember& m : members) {
        PutU32(&out, offset);
        PutU32(&out, uint32_t(m.data.size()));
        offset += uint32_t(m.data.size());
    }
    out.insert(out.end(), options.padding.begin(), options.padding.end());
    for (const ArchiveFixtureMember& m : members)
        out.insert(out.end(), m.data.begin(), m.data.end());
    // Only ever shortens the file; a truncate_at at or past the end leaves it whole.
    if (options.truncate_at && *options.truncate_at < out.size()) out.resize(*options.truncate_at);
    return out;
}

ArchiveFixtureMember TextMember(const std::string& name, const std::string& text) {
    return {name, std::vector<uint8_t>(text.begin(), text.end())};
}

}  // namespace testsupport
