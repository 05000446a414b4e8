// Finding a member in an archive file that is open in a game-file handle.
//
// The plain way reads the header and both tables and searches the names in order on every
// open. Opening members one by one from an archive of thousands would then cost a table read
// and a pass over all names each time, so the tables of an archive are read once into a
// member index and kept while the file stays as it was. The plain search stays beside it:
// tests compare the two, and it decides whenever the index cannot be trusted or made.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/archive_member_index.h"
#include "gamefiles/game_file.h"

namespace engine {
namespace {

std::atomic<MemberLookup> g_memberLookup{MemberLookup::Indexed};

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

// The header and the tables of the archive open in file, read from its current position
// (its start). False when the archive is malformed or cannot be read.
bool ReadTables(platform::HostFile& file, uint64_t file_size, ArchiveHeader* header,
                std::unique_ptr<uint8_t[]>* tables) {
    uint8_t bytes[kArchiveHeaderSize];
    if (!ReadExactly(file, bytes, sizeof bytes) ||
        !ParseArchiveHeader(bytes, sizeof bytes, file_size, header)) {
        return false;
    }
    tables->reset(new (std::nothrow) uint8_t[header->qwTablesSize + 1]);
    return *tables && ReadExactly(file, tables->get(), header->qwTablesSize);
}

// Puts h at the member's first byte and returns its size; 0 when its data does not lie
// inside the file.
uint32_t EnterMember(GameFileHandle* h, const ArchiveHeader& header, const ArchiveMember& member,
                     uint64_t file_size) {
    if (!ArchiveMemberFits(header, member, file_size)) return 0;
    h->dwBase = uint32_t(header.qwDataStart + member.dwOffset);
    if (h->hFile->Seek(h->dwBase, 0) != int64_t(h->dwBase)) return 0;
    return member.dwSize;
}

uint32_t LocateByPlainSearch(GameFileHandle* h, std::string_view wanted) {
    platform::HostFile& file = *h->hFile;
    int64_t file_size = file.Size();
    if (file_size < 0) return 0;
    ArchiveHeader header;
    std::unique_ptr<uint8_t[]> tables;
    if (!ReadTables(file, uint64_t(file_size), &header, &tables)) return 0;
    int64_t index = FindArchiveMember(tables.get(), header, wanted);
    if (index < 0) return 0;
    return EnterMember(h, header, ReadArchiveMember(tables.get(), header, uint32_t(index)),
                       uint64_t(file_size));
}

// The indexes of the archives opened lately, each with the stamp of the file it was read
// from. An index is kept only for a settled file, whose next change is sure to show in its
// stamp; the game and the sound thread both open members, so the list has a lock.
class ArchiveIndexCache {
public:
    std::shared_ptr<const ArchiveMemberIndex> Find(const platform::FileStamp& stamp) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Kept& kept : kept_) {
            if (kept.stamp.SameContentAs(stamp)) return kept.index;
        }
        return nullptr;
    }

    void Keep(const platform::FileStamp& stamp, std::shared_ptr<const ArchiveMemberIndex> index) {
        std::lock_guard<std::mutex> lock(mutex_);
        // One index per file: a changed file replaces its old one.
        std::erase_if(kept_, [&](const Kept& kept) {
            return kept.stamp.device == stamp.device && kept.stamp.inode == stamp.inode;
        });
        if (kept_.size() >= kMaxKept) kept_.erase(kept_.begin());
        kept_.push_back(Kept{stamp, std::move(index)});
    }

private:
    // A game has a few archives: the four default ones and those of archive.ini.
    static constexpr size_t kMaxKept = 16;
    struct Kept {
        platform::FileStamp stamp;
        std::shared_ptr<const ArchiveMemberIndex> index;
    };
    std::mutex mutex_;
    std::vector<Kept> kept_;
};

ArchiveIndexCache& IndexCache() {
    static ArchiveIndexCache cache;
    return cache;
}

uint32_t LocateByIndex(GameFileHandle* h, std::string_view wanted) {
    platform::HostFile& file = *h->hFile;
    const platform::FileStamp& stamp = file.OpenedStamp();
    if (stamp.size < 0) return 0;
    std::shared_ptr<const ArchiveMemberIndex> index = IndexCache().Find(stamp);
    if (!index) {
        ArchiveHeader header;
        std::unique_ptr<uint8_t[]> tables;
        if (!ReadTables(file, uint64_t(stamp.size), &header, &tables)) return 0;
        index = ArchiveMemberIndex::Build(tables.get(), header);
        if (!index) {  // no room for an index: search the tables just read
            int64_t found = FindArchiveMember(tables.get(), header, wanted);
            if (found < 0) return 0;
            return EnterMember(h, header, ReadArchiveMember(tables.get(), header, uint32_t(found)),
                               uint64_t(stamp.size));
        }
        if (stamp.settled) IndexCache().Keep(stamp, index);
    }
    const ArchiveMemberIndex::Entry* entry = index->Find(wanted);
    if (entry == nullptr) return 0;
    ArchiveMember member;
    member.dwOffset = entry->offset;
    member.dwSize = entry->size;
    return EnterMember(h, index->Header(), member, uint64_t(stamp.size));
}

}  // namespace

uint32_t LocateArchiveMember(GameFileHandle* h, const char* name) {
    if (h == nullptr || !h->hFile || name == nullptr) return 0;
    if (g_memberLookup.load(std::memory_order_relaxed) == MemberLookup::Plain) {
        return LocateByPlainSearch(h, LastNamePart(name));
    }
    return LocateByIndex(h, LastNamePart(name));
}

void SetMemberLookupForTesting(MemberLookup lookup) {
    g_memberLookup.store(lookup, std::memory_order_relaxed);
}

}  // namespace engine
