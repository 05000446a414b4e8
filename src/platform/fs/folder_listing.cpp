// Cached, sorted listings of host folders.
//
// A listing is reused while the folder's identity and modification time are unchanged. A
// folder changed within the same clock tick as our reading of it would keep the same time, so
// a listing taken less than a second after the folder's last change is never trusted again;
// our own creates and deletes drop the listing at once. A listing read while one of our own
// changes happened is not kept: it may have been read just before the change, and a caller
// that trusts cached listings would never look again.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "platform/fs/host_paths.h"
#include "platform/text/sjis.h"

namespace platform::fs_detail {

namespace {

constexpr size_t kMaxCachedFolders = 512;

std::mutex g_cache_mutex;
std::unordered_map<std::string, std::shared_ptr<const FolderListing>> g_cache;
std::atomic<uint64_t> g_changes{0};  // changed under g_cache_mutex

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool StillValid(const FolderListing& listing, const struct stat& now) {
    if (listing.device != now.st_dev || listing.inode != now.st_ino) return false;
    if (!SameTime(listing.modified, now.st_mtim)) return false;
    // Racy when the change and our reading fell into one tick of the file system's clock.
    return listing.taken.tv_sec > listing.modified.tv_sec + 1;
}

// How the engine spells a host name; false for names it cannot address.
bool EngineNameOf(const std::string& host, std::string* engine) {
    if (!Utf8ToCp932(host, engine)) *engine = host;  // not UTF-8 (or not CP932): raw bytes
    return FindLastSeparator(*engine) == std::string::npos;
}

std::shared_ptr<const FolderListing> ReadFolder(const std::string& host_folder,
                                                const struct stat& info) {
    auto listing = std::make_shared<FolderListing>();
    listing->device = info.st_dev;
    listing->inode = info.st_ino;
    listing->modified = info.st_mtim;
    clock_gettime(CLOCK_REALTIME, &listing->taken);

    DIR* dir = opendir(host_folder.c_str());
    if (dir == nullptr) return nullptr;
    while (const dirent* entry = readdir(dir)) {
        const std::string host = entry->d_name;
        if (host == "." || host == "..") continue;
        listing->hosts.push_back(host);
        ListedName name;
        if (!EngineNameOf(host, &name.engine)) continue;
        name.folded = FoldName(name.engine);
        name.host = host;
        listing->names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(listing->names.begin(), listing->names.end(),
              [](const ListedName& a, const ListedName& b) {
                  if (a.folded != b.folded) return a.folded < b.folded;
                  return a.host < b.host;
              });
    std::sort(listing->hosts.begin(), listing->hosts.end());
    return listing;
}

}  // namespace

bool FolderListing::HasHostName(const std::string& host) const {
    return std::binary_search(hosts.begin(), hosts.end(), host);
}

std::shared_ptr<const FolderListing> ListHostFolder(const std::string& host_folder,
                                                    bool trust_cached) {
    uint64_t changes_before = 0;
    {
        std::lock_guard<std::mutex> lock(g_cache_mutex);
        if (trust_cached) {
            auto found = g_cache.find(host_folder);
            if (found != g_cache.end()) return found->second;
        }
        changes_before = g_changes.load(std::memory_order_relaxed);
    }
    struct stat info;
    if (stat(host_folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_cache_mutex);
        auto found = g_cache.find(host_folder);
        if (found != g_cache.end() && StillValid(*found->second, info)) return found->second;
    }
    // Read without the lock: another thread may read the same folder meanwhile, which costs
    // time but gives the same answer.
    std::shared_ptr<const FolderListing> listing = ReadFolder(host_folder, info);
    if (listing == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    if (g_changes.load(std::memory_order_relaxed) != changes_before) return listing;
    if (g_cache.size() >= kMaxCachedFolders) g_cache.clear();
    g_cache[host_folder] = listing;
    return listing;
}

void ForgetFolderListing(const std::string& host_folder) {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    g_cache.erase(host_folder);
    g_changes.fetch_add(1, std::memory_order_release);
}

void ForgetAllFolderListings() {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    g_cache.clear();
    g_changes.fetch_add(1, std::memory_order_release);
}

uint64_t ChangeCount() {
    return g_changes.load(std::memory_order_acquire);
}

}  // namespace platform::fs_detail
