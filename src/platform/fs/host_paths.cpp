// Engine paths to host paths: the drive table and the lookup of each component without regard
// to case.
#include "platform/fs/host_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <shared_mutex>

#include "platform/fs/files.h"
#include "platform/text/sjis.h"

namespace platform {

namespace {

std::shared_mutex g_drive_mutex;
std::string g_program_folder;  // host folder of G:
std::string g_data_root;       // other drives live in drive_x below it; empty until needed
std::atomic<bool> g_keep_program_folder_listing{false};

std::string Absolute(const std::string& host_folder) {
    if (host_folder.empty()) return host_folder;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(host_folder, error);
    if (error) return host_folder;
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// $XDG_DATA_HOME/movra, or ~/.local/share/movra when that is not set.
std::string DefaultDataRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/movra";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/movra";
    return std::string();
}

}  // namespace

void SetProgramFolderHost(const std::string& host_folder) {
    {
        std::unique_lock<std::shared_mutex> lock(g_drive_mutex);
        g_program_folder = Absolute(host_folder);
    }
    fs_detail::ForgetAllFolderListings();
}

void SetDataRootHost(const std::string& host_folder) {
    {
        std::unique_lock<std::shared_mutex> lock(g_drive_mutex);
        g_data_root = Absolute(host_folder);
    }
    fs_detail::ForgetAllFolderListings();
}

void KeepProgramFolderListing(bool keep) {
    // What was cached before is read again: the kept listing is the folder as the run found it.
    if (keep) fs_detail::ForgetAllFolderListings();
    g_keep_program_folder_listing.store(keep, std::memory_order_relaxed);
}

uint64_t FileChangeCount() {
    return fs_detail::ChangeCount();
}

const std::string& ProgramFolderHost() {
    std::shared_lock<std::shared_mutex> lock(g_drive_mutex);
    return g_program_folder;
}

namespace fs_detail {

std::string HostPath::Full() const {
    size_t length = drive_root.size();
    for (const std::string& part : parts) length += 1 + part.size();
    std::string full;
    full.reserve(length);
    full += drive_root;
    for (const std::string& part : parts) full.append(1, '/').append(part);
    return full;
}

std::string HostPath::Parent() const {
    std::string parent = drive_root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent.append(1, '/').append(parts[i]);
    return parent;
}

namespace {

// Host folder of a drive letter (lower case); empty when the drive is not mapped.
std::string DriveRoot(char letter) {
    {
        std::shared_lock<std::shared_mutex> lock(g_drive_mutex);
        if (letter == 'g') return g_program_folder;
        if (!g_data_root.empty()) return g_data_root + "/drive_" + letter;
    }
    std::unique_lock<std::shared_mutex> lock(g_drive_mutex);
    if (g_data_root.empty()) g_data_root = DefaultDataRoot();
    if (g_data_root.empty()) return std::string();
    return g_data_root + "/drive_" + letter;
}

bool MakeFolders(const std::string& host_folder) {
    std::error_code error;
    std::filesystem::create_directories(host_folder, error);
    struct stat info;
    return stat(host_folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host name of an engine name inside a host folder: the exact name when it exists, else
// the first entry whose folded name matches. Empty when neither exists. The folder's path is
// lengthened for the test of the exact name and given back as it was. With a kept listing
// both answers come from it (the exact name is one it holds); a folder that cannot be listed
// is asked for the exact name all the same.
std::string FindInFolder(std::string& host_folder, std::string_view engine_name,
                         const std::string& utf8_name, bool listing_kept) {
    std::shared_ptr<const FolderListing> listing;
    if (listing_kept) listing = ListHostFolder(host_folder, /*trust_cached=*/true);
    if (listing != nullptr) {
        if (listing->HasHostName(utf8_name)) return utf8_name;
    } else {
        const size_t folder_length = host_folder.size();
        host_folder.append(1, '/').append(utf8_name);
        struct stat info;
        const bool exact = lstat(host_folder.c_str(), &info) == 0;
        host_folder.resize(folder_length);
        if (exact) return utf8_name;
        if (!listing_kept) listing = ListHostFolder(host_folder);
        if (listing == nullptr) return std::string();
    }
    const std::string folded = FoldName(engine_name);
    auto found = std::lower_bound(
        listing->names.begin(), listing->names.end(), folded,
        [](const ListedName& name, const std::string& key) { return name.folded < key; });
    if (found == listing->names.end() || found->folded != folded) return std::string();
    return found->host;
}

}  // namespace

bool ResolveEnginePath(std::string_view engine_path, HostPath* out, bool create_drive_root) {
    if (engine_path.size() > kMaxEnginePath) return false;
    if (engine_path.find('\0') != std::string_view::npos) return false;

    char letter = 'g';
    std::string_view rest = engine_path;
    if (rest.size() >= 2 && rest[1] == ':') {
        const char c = rest[0];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        letter = static_cast<char>(c | 0x20);
        // "X:name" (relative to the drive's current folder) is taken from the drive's root,
        // which is the only current folder a drive has here.
        rest.remove_prefix(2);
    }

    // Without a drive, a path is relative to the program folder, which is also the root of
    // its drive; so a leading separator changes nothing. ".." stops at the root.
    std::vector<std::string_view> names;
    names.reserve(8);
    for (std::string_view part : SplitPath(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(part);
    }

    HostPath path;
    path.drive_root = DriveRoot(letter);
    if (path.drive_root.empty()) return false;
    if (create_drive_root && letter != 'g' && !MakeFolders(path.drive_root)) return false;

    // Only the program folder's own listing is kept; the names below it are looked up.
    const bool root_kept =
        letter == 'g' && g_keep_program_folder_listing.load(std::memory_order_relaxed);
    std::string folder;
    folder.reserve(path.drive_root.size() + 1 + engine_path.size() * 3);
    folder = path.drive_root;
    path.parts.reserve(names.size());
    for (std::string_view name : names) {
        std::string utf8;
        if (!Cp932ToUtf8(name, &utf8) || utf8.find('/') != std::string::npos) return false;
        std::string host;
        if (path.all_exist)
            host = FindInFolder(folder, name, utf8, root_kept && path.parts.empty());
        if (host.empty()) {
            path.all_exist = false;
            host = std::move(utf8);
        }
        folder.append(1, '/').append(host);
        path.parts.push_back(std::move(host));
    }
    *out = std::move(path);
    return true;
}

}  // namespace fs_detail

bool ResolveHostPath(std::string_view engine_path, std::string* host_path) {
    fs_detail::HostPath path;
    if (!fs_detail::ResolveEnginePath(engine_path, &path)) return false;
    *host_path = path.Full();
    return true;
}

}  // namespace platform
