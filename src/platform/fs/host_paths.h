// Inside the file services: engine paths to host paths, and the cached folder listings that
// make lookups without regard to case cheap.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs_detail {

// Engine paths live in buffers of 260 bytes with the terminating zero.
constexpr size_t kMaxEnginePath = 259;

// A mapped engine path: the host folder of its drive and the host names below it. Existing
// components carry their names as found on disk; missing ones their UTF-8 names as given.
struct HostPath {
    std::string drive_root;
    std::vector<std::string> parts;
    bool all_exist = true;  // every part was found on disk

    std::string Full() const;
    // The host folder that holds the last part (the drive root when there is one part).
    std::string Parent() const;
};

// False when the path does not map: too long, a zero byte, a name that does not convert, or a
// drive without a host folder. "." and ".." are taken apart here and ".." stops at the root of
// the drive. With create_drive_root the host folder of a data drive is created when missing.
bool ResolveEnginePath(std::string_view engine_path, HostPath* out, bool create_drive_root = false);

// One name of a host folder as the engine sees it.
struct ListedName {
    std::string folded;  // FoldName of engine
    std::string engine;  // Shift-JIS when the host name converts, else the host bytes
    std::string host;
};

// The names of a host folder sorted by folded name, then by host bytes; "." and ".." and names
// the engine cannot spell are left out. Null when the folder cannot be read.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    struct timespec taken = {};  // when the folder was read (wall clock, like modified)
    std::vector<ListedName> names;
    std::vector<std::string> hosts;  // every host name of the folder, sorted by bytes

    // Whether the folder held exactly this host name when it was read.
    bool HasHostName(const std::string& host) const;
};

// The listing of a host folder: the cached one while the folder's identity and time say it is
// unchanged, else read again. With trust_cached a cached listing is taken without asking the
// host; the caller has decided that only the engine's own changes, which drop listings, count.
std::shared_ptr<const FolderListing> ListHostFolder(const std::string& host_folder,
                                                    bool trust_cached = false);

// Drops the cached listing of a folder after we changed it ourselves; counts the change.
void ForgetFolderListing(const std::string& host_folder);
void ForgetAllFolderListings();

// The changes counted so far (FileChangeCount).
uint64_t ChangeCount();

}  // namespace platform::fs_detail
