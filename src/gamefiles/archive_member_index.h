// The member names of one archive in a hash table, so that opening a member by name costs one
// lookup instead of a pass over the whole name table. It gives exactly the answer of the
// search in table order (FindArchiveMember): names are folded by the same case fold, and of
// several names that fold equal the first in the table is the one entered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/archive.h"

namespace engine {

class ArchiveMemberIndex {
public:
    struct Entry {
        uint32_t index;   // position in the name table
        uint32_t offset;  // from the location table
        uint32_t size;
        uint32_t name_start;  // folded name in names_
        uint32_t name_length;
    };

    // Null when the index cannot be allocated.
    static std::unique_ptr<const ArchiveMemberIndex> Build(const uint8_t* tables,
                                                           const ArchiveHeader& header);

    // The entry FindArchiveMember would find; null when it finds none.
    const Entry* Find(std::string_view wanted) const;

    const ArchiveHeader& Header() const { return header_; }

private:
    ArchiveMemberIndex() = default;
    // The position of the slot that holds a folded name, or of the empty slot where it would
    // go.
    size_t Probe(std::string_view folded) const;

    ArchiveHeader header_;
    std::string names_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // entry position + 1; 0 = empty
    size_t mask_ = 0;
};

}  // namespace engine
