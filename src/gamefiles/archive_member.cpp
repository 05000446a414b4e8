// Finding a member in an archive file and opening it into a game-file handle.
//
// The plain way reads the header and both tables and searches the names in order on every
// open. Opening members one by one from an archive of thousands would then cost a table read
// and a pass over all names each time, so the tables of an archive are read once into a
// member index and kept while the file stays as it was. While the archive index is up the
// archives themselves are held open with their indexes as well: the game opens a member for
// every sound and picture, and an open that asks the host nothing costs a lookup instead of a
// handful of system calls. The plain search stays beside both: tests compare them, and it
// decides whenever an index cannot be trusted or made.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/archive_member_index.h"
#include "gamefiles/game_file.h"

namespace engine {
namespace {

std::atomic<MemberLookup> g_memberLookup{MemberLookup::Held};

// Reads exactly size bytes at offset; false on a short read or an error. Handles may share
// the file, so nothing reads at the file's own position.
bool ReadExactlyAt(platform::HostFile& file, void* buffer, size_t size, uint64_t offset) {
    return file.ReadAt(buffer, size, offset) == int64_t(size);
}

// The header and the tables of the archive open in file, read from its start. False when the
// archive is malformed or cannot be read.
bool ReadTables(platform::HostFile& file, uint64_t file_size, ArchiveHeader* header,
                std::unique_ptr<uint8_t[]>* tables) {
    uint8_t bytes[kArchiveHeaderSize];
    if (!ReadExactlyAt(file, bytes, sizeof bytes, 0) ||
        !ParseArchiveHeader(bytes, sizeof bytes, file_size, header)) {
        return false;
    }
    tables->reset(new (std::nothrow) uint8_t[header->qwTablesSize + 1]);
    return *tables && ReadExactlyAt(file, tables->get(), header->qwTablesSize, sizeof bytes);
}

// Puts h at the member's first byte and returns its size; 0 when its data does not lie
// inside the file.
uint32_t EnterMember(GameFileHandle* h, const ArchiveHeader& header, const ArchiveMember& member,
                     uint64_t file_size) {
    if (!ArchiveMemberFits(header, member, file_size)) return 0;
    h->dwBase = uint32_t(header.qwDataStart + member.dwOffset);
    h->qwPosition = h->dwBase;
    return member.dwSize;
}

uint32_t EnterIndexedMember(GameFileHandle* h, const ArchiveMemberIndex& index,
                            std::string_view wanted, uint64_t file_size) {
    const ArchiveMemberIndex::Entry* entry = index.Find(wanted);
    if (entry == nullptr) return 0;
    ArchiveMember member;
    member.dwOffset = entry->offset;
    member.dwSize = entry->size;
    return EnterMember(h, index.Header(), member, file_size);
}

// Enters the member named `wanted` found by a plain search of tables already read; 0 when
// there is none.
uint32_t EnterSearchedMember(GameFileHandle* h, const uint8_t* tables, const ArchiveHeader& header,
                             std::string_view wanted, uint64_t file_size) {
    const int64_t index = FindArchiveMember(tables, header, wanted);
    if (index < 0) return 0;
    return EnterMember(h, header, ReadArchiveMember(tables, header, uint32_t(index)), file_size);
}

uint32_t LocateByPlainSearch(GameFileHandle* h, std::string_view wanted) {
    platform::HostFile& file = *h->hFile;
    int64_t file_size = file.Size();
    if (file_size < 0) return 0;
    ArchiveHeader header;
    std::unique_ptr<uint8_t[]> tables;
    if (!ReadTables(file, uint64_t(file_size), &header, &tables)) return 0;
    return EnterSearchedMember(h, tables.get(), header, wanted, uint64_t(file_size));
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

// The index of the archive open in file: the kept one for its stamp, else read now (and kept
// when the file is settled). Null when the archive is malformed or no index can be made;
// *tables then holds the tables when they could be read.
std::shared_ptr<const ArchiveMemberIndex> IndexOf(platform::HostFile& file, ArchiveHeader* header,
                                                  std::unique_ptr<uint8_t[]>* tables) {
    const platform::FileStamp& stamp = file.OpenedStamp();
    if (stamp.size < 0) return nullptr;
    std::shared_ptr<const ArchiveMemberIndex> index = IndexCache().Find(stamp);
    if (index) return index;
    if (!ReadTables(file, uint64_t(stamp.size), header, tables)) return nullptr;
    index = ArchiveMemberIndex::Build(tables->get(), *header);
    if (index && stamp.settled) IndexCache().Keep(stamp, index);
    return index;
}

uint32_t LocateByIndex(GameFileHandle* h, std::string_view wanted) {
    platform::HostFile& file = *h->hFile;
    const uint64_t file_size = uint64_t(std::max<int64_t>(file.OpenedStamp().size, 0));
    ArchiveHeader header;
    std::unique_ptr<uint8_t[]> tables;
    std::shared_ptr<const ArchiveMemberIndex> index = IndexOf(file, &header, &tables);
    if (index) return EnterIndexedMember(h, *index, wanted, file_size);
    if (!tables) return 0;  // malformed or unreadable
    // No room for an index: search the tables just read.
    return EnterSearchedMember(h, tables.get(), header, wanted, file_size);
}

// An archive held open with the index of its names.
struct HeldArchive {
    std::shared_ptr<platform::HostFile> file;
    std::shared_ptr<const ArchiveMemberIndex> index;
};

// The archives held open, by the path their callers name them with. A path names the same
// file as long as nobody changes the folders; the engine's own changes are counted by the
// file services, and any of them drops every held archive, so that each is found again the
// way an open finds it.
class HeldArchives {
public:
    void Hold(bool hold) {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = hold;
        held_.clear();
        change_count_ = platform::FileChangeCount();
    }

    // The held archive at path, opened now when it is not held yet; null when archives are
    // not held, or when this one does not open as an archive (then every open tries again,
    // as without holding).
    std::shared_ptr<const HeldArchive> Find(const char* path) {
        uint64_t change_count = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!holding_) return nullptr;
            change_count = platform::FileChangeCount();
            if (change_count != change_count_) {
                held_.clear();
                change_count_ = change_count;
            }
            auto found = held_.find(path);
            if (found != held_.end()) return found->second;
        }
        std::shared_ptr<const HeldArchive> archive = Open(path);
        if (!archive) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        // Held only when nothing changed and nobody stopped holding while it was opened; a
        // thread that opened the same archive at the same time shares the first one held.
        if (!holding_ || change_count_ != change_count) return archive;
        if (held_.size() >= kMaxHeld) held_.clear();
        return held_.emplace(path, std::move(archive)).first->second;
    }

private:
    // A game has a few archives: the four default ones and those of archive.ini.
    static constexpr size_t kMaxHeld = 64;

    static std::shared_ptr<const HeldArchive> Open(const char* path) {
        auto archive = std::make_shared<HeldArchive>();
        archive->file = platform::OpenFileForRead(path);
        if (!archive->file) return nullptr;
        ArchiveHeader header;
        std::unique_ptr<uint8_t[]> tables;
        archive->index = IndexOf(*archive->file, &header, &tables);
        if (!archive->index) return nullptr;
        return archive;
    }

    std::mutex mutex_;
    bool holding_ = false;
    uint64_t change_count_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const HeldArchive>> held_;
};

HeldArchives& Held() {
    static HeldArchives held;
    return held;
}

}  // namespace

uint32_t LocateArchiveMember(GameFileHandle* h, const char* name) {
    if (h == nullptr || !h->hFile || name == nullptr) return 0;
    if (g_memberLookup.load(std::memory_order_relaxed) == MemberLookup::Plain) {
        return LocateByPlainSearch(h, LastNamePart(name));
    }
    return LocateByIndex(h, LastNamePart(name));
}

uint32_t OpenArchiveMember(GameFileHandle* h, const char* archive_path, const char* name) {
    if (h == nullptr || archive_path == nullptr || name == nullptr) return 0;
    if (g_memberLookup.load(std::memory_order_relaxed) == MemberLookup::Held) {
        if (std::shared_ptr<const HeldArchive> archive = Held().Find(archive_path)) {
            h->hFile = archive->file;
            const uint64_t file_size = uint64_t(archive->file->OpenedStamp().size);
            return EnterIndexedMember(h, *archive->index, LastNamePart(name), file_size);
        }
    }
    h->hFile = platform::OpenFileForRead(archive_path);
    if (!h->hFile) return 0;
    return LocateArchiveMember(h, name);
}

void HoldArchiveFiles(bool hold) {
    Held().Hold(hold);
}

void SetMemberLookupForTesting(MemberLookup lookup) {
    g_memberLookup.store(lookup, std::memory_order_relaxed);
}

}  // namespace engine
