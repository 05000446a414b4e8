/*
 * Keeps the loose-file index in two heap globals: the set of registered folder keys and a map from
 * each folded bare file name to its full path. CreateLooseFileIndex must run first, since
 * registering and lookup return 0 while either global is null. Registering a folder walks it
 * recursively, and emplace leaves the first path met for a name in place. A lookup folds the last
 * name part of the requested path and copies the stored path out.
 */
#include "gamefiles/loose_files.h"

#include <cstring>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/program_folder.h"
#include "platform/fs/files.h"
#include "platform/text/sjis.h"

namespace engine {

std::set<std::string>* g_pLooseFolderSet = nullptr;
LooseFileMap* g_pLooseFileMap = nullptr;

void CreateLooseFileIndex() {
    // Drops an earlier index so that a repeated call does not leak it.
    DestroyLooseFileIndex();
    g_pLooseFolderSet = new std::set<std::string>();
    g_pLooseFileMap = new LooseFileMap();
}

void DestroyLooseFileIndex() {
    delete g_pLooseFolderSet;
    delete g_pLooseFileMap;
    g_pLooseFolderSet = nullptr;
    g_pLooseFileMap = nullptr;
}

int MakeUpperKey(const char* in, std::string* out) {
    *out = in == nullptr ? std::string() : platform::FoldName(in);
    return 1;
}

uint8_t ScanLooseFolder(const std::string& folder, LooseFileMap* map) {
    std::vector<platform::FolderEntry> entries;
    // A folder that cannot be listed adds nothing and still gives 1.
    if (!platform::ListFolder(folder, "*.*", &entries)) return 1;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.is_folder) {
            ScanLooseFolder(folder + entry.name + "\\", map);
        } else {
            map->emplace(platform::FoldName(entry.name), folder + entry.name);
        }
    }
    return 1;
}

uint8_t RegisterLooseFolder(const char* folder_name) {
    if (folder_name == nullptr || g_pLooseFolderSet == nullptr || g_pLooseFileMap == nullptr) {
        return 0;
    }
    try {
        std::string key;
        MakeUpperKey(folder_name, &key);
        // A folder already registered is not scanned again.
        if (g_pLooseFolderSet->count(key) != 0) return 1;
        g_pLooseFolderSet->insert(key);
        std::string folder = std::string(g_szProgramFolder) + key + "\\";
        if (folder.size() >= kPathSize) return 0;
        return ScanLooseFolder(folder, g_pLooseFileMap);
    } catch (...) {
        return 0;
    }
}

uint8_t FindLooseFile(const char* name, char* out) {
    if (name == nullptr || out == nullptr || g_pLooseFileMap == nullptr) return 0;
    auto found = g_pLooseFileMap->find(platform::FoldName(LastNamePart(name)));
    // A path of 260 bytes or more would not fit in out with its NUL, so it counts as not found.
    if (found == g_pLooseFileMap->end() || found->second.size() >= kPathSize) return 0;
    std::memcpy(out, found->second.c_str(), found->second.size() + 1);
    return 1;
}

}  // namespace engine
