/*
 * Builds an open-addressing hash table over one archive's member names and answers name lookups
 * from it. Build reads the members in table order and folds each name. It keeps each distinct
 * folded name once in names_, with its table position, offset and size in entries_. slots_ holds
 * entry positions plus one, so 0 marks an empty slot. Probe is the one search routine: Build takes
 * its empty-slot answer as the place to insert, and Find takes either answer to look a name up.
 */
#include "gamefiles/archive_member_index.h"

#include <cstring>
#include <functional>
#include <new>

#include "platform/text/sjis.h"

namespace engine {
namespace {

// Names are at most as long as their field: 32 bytes in the widest tables.
constexpr size_t kLongestName = 32;

size_t HashName(std::string_view folded) {
    return std::hash<std::string_view>{}(folded);
}

}  // namespace

std::unique_ptr<const ArchiveMemberIndex> ArchiveMemberIndex::Build(const uint8_t* tables,
                                                                    const ArchiveHeader& header) {
    std::unique_ptr<ArchiveMemberIndex> index(new (std::nothrow) ArchiveMemberIndex());
    if (!index) return nullptr;
    index->header_ = header;
    try {
        // A power of two of at least 16 and at least twice the member count, so at most half the
        // slots ever fill and Probe always meets an empty one; for 20 members, 16 doubles to 32,
        // then to 64, and mask_ is 63.
        size_t slot_count = 16;
        while (slot_count < size_t(header.dwCount) * 2) slot_count *= 2;
        index->slots_.assign(slot_count, 0);
        index->mask_ = slot_count - 1;
        index->entries_.reserve(header.dwCount);
        for (uint32_t i = 0; i < header.dwCount; ++i) {
            ArchiveMember member = ReadArchiveMember(tables, header, i);
            char folded[kLongestName];
            const size_t length = member.name.size();
            std::memcpy(folded, member.name.data(), length);
            platform::FoldNameInPlace(folded, length);
            const std::string_view key(folded, length);
            uint32_t& slot = index->slots_[index->Probe(key)];
            if (slot != 0) continue;  // an earlier name folds the same: it is the one found
            index->entries_.push_back(Entry{i, member.dwOffset, member.dwSize,
                                            uint32_t(index->names_.size()), uint32_t(length)});
            index->names_.append(key);
            // Position plus one: the entry just pushed sits at size() - 1.
            slot = uint32_t(index->entries_.size());
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return index;
}

size_t ArchiveMemberIndex::Probe(std::string_view folded) const {
    // Linear probing: starts at the hash cut to the table by mask_ and steps by one, wrapping at
    // the end, until it reaches an empty slot or a stored folded name equal to the key.
    for (size_t i = HashName(folded) & mask_;; i = (i + 1) & mask_) {
        const uint32_t slot = slots_[i];
        if (slot == 0) return i;
        const Entry& entry = entries_[slot - 1];
        if (std::string_view(names_).substr(entry.name_start, entry.name_length) == folded) {
            return i;
        }
    }
}

const ArchiveMemberIndex::Entry* ArchiveMemberIndex::Find(std::string_view wanted) const {
    // A name longer than the name field cannot be in the table.
    if (wanted.size() > header_.dwNameWidth || wanted.size() > kLongestName) return nullptr;
    char folded[kLongestName];
    std::memcpy(folded, wanted.data(), wanted.size());
    platform::FoldNameInPlace(folded, wanted.size());
    const uint32_t slot = slots_[Probe(std::string_view(folded, wanted.size()))];
    return slot == 0 ? nullptr : &entries_[slot - 1];
}

}  // namespace engine
