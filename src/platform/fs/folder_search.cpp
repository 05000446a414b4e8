// Listing a folder with a search pattern such as save???.sav.
#include <sys/stat.h>

#include <set>
#include <utility>

#include "platform/fs/files.h"
#include "platform/fs/host_paths.h"
#include "platform/text/sjis.h"

namespace platform {

namespace {

// The characters of a Shift-JIS text; a two-byte character is one code (lead byte high).
std::vector<uint16_t> Characters(std::string_view text) {
    std::vector<uint16_t> chars;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const uint8_t byte = static_cast<uint8_t>(text[pos]);
        if (IsSjisLeadByte(byte) && pos + 1 < text.size()) {
            chars.push_back(static_cast<uint16_t>(byte << 8 | static_cast<uint8_t>(text[++pos])));
        } else {
            chars.push_back(byte);
        }
    }
    return chars;
}

// '*' matches any run of characters, '?' exactly one; both sides already folded.
bool MatchCharacters(const std::vector<uint16_t>& pattern, const std::vector<uint16_t>& name) {
    size_t p = 0, n = 0;
    size_t star = std::string::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// A folder search also takes a pattern that ends in ".*" for names without any extension,
// so "*.*" lists everything.
bool MatchesPattern(const std::string& folded_pattern, const std::string& folded_name) {
    const std::vector<uint16_t> name = Characters(folded_name);
    if (MatchCharacters(Characters(folded_pattern), name)) return true;
    const size_t size = folded_pattern.size();
    if (size >= 2 && folded_pattern.compare(size - 2, 2, ".*") == 0 &&
        folded_name.find('.') == std::string::npos) {
        return MatchCharacters(Characters(folded_pattern.substr(0, size - 2)), name);
    }
    return false;
}

using FolderId = std::pair<dev_t, ino_t>;

// Identities of the folder and of every host folder above it, up to the file system root:
// a link to any of them would lead a walk over the listing back to where it started.
std::set<FolderId> FoldersAbove(const std::string& host_folder) {
    std::set<FolderId> ids;
    std::string path = host_folder;
    while (true) {
        struct stat info;
        if (stat(path.empty() ? "/" : path.c_str(), &info) == 0) {
            ids.insert({info.st_dev, info.st_ino});
        }
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || path.empty()) break;
        path.resize(slash);
    }
    return ids;
}

}  // namespace

bool ListFolder(std::string_view engine_path, std::string_view pattern,
                std::vector<FolderEntry>* entries) {
    // The folder and the pattern make one search path in the engine's buffers.
    const bool needs_separator =
        !engine_path.empty() && FindLastSeparator(engine_path) != engine_path.size() - 1;
    const size_t search_size = engine_path.size() + (needs_separator ? 1 : 0) + pattern.size();
    if (pattern.empty() || search_size > fs_detail::kMaxEnginePath ||
        FindLastSeparator(pattern) != std::string_view::npos ||
        pattern.find('\0') != std::string_view::npos) {
        return false;
    }
    fs_detail::HostPath path;
    if (!fs_detail::ResolveEnginePath(engine_path, &path) || !path.all_exist) return false;
    const std::string folder = path.Full();
    std::shared_ptr<const fs_detail::FolderListing> listing = fs_detail::ListHostFolder(folder);
    if (listing == nullptr) return false;

    const std::string folded_pattern = FoldName(pattern);
    std::set<FolderId> above;
    bool above_known = false;
    std::vector<FolderEntry> found;
    for (const fs_detail::ListedName& name : listing->names) {
        if (!MatchesPattern(folded_pattern, name.folded)) continue;
        const std::string host = folder + "/" + name.host;
        struct stat info;
        if (lstat(host.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            // Broken links and link loops are left out.
            if (stat(host.c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                if (!above_known) {
                    above = FoldersAbove(folder);
                    above_known = true;
                }
                if (above.count({info.st_dev, info.st_ino}) != 0) continue;
            }
        }
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) continue;
        FolderEntry entry;
        entry.name = name.engine;
        entry.is_folder = S_ISDIR(info.st_mode);
        entry.size = entry.is_folder ? 0 : static_cast<uint64_t>(info.st_size);
        entry.modified_unix = info.st_mtim.tv_sec;
        entry.modified_nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
        found.push_back(std::move(entry));
    }
    *entries = std::move(found);
    return true;
}

}  // namespace platform
