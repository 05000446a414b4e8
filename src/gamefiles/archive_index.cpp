/*
 * Builds and queries the process-wide archive index. InitArchiveManager replaces any existing
 * manager, starts holding archive files, reads the text of archive.ini or the archive.dat member,
 * and hands each listed name, prefixed with the program folder, to AddArchive. AddArchive
 * registers the path first, then reads the header and tables and maps each folded member name to
 * that path's id in a map where the first insertion wins. FindArchiveForFile folds the last part
 * of a path and returns the archive path mapped to it.
 */
#include "gamefiles/archive_index.h"

#include <memory>
#include <new>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/def_parser.h"
#include "gamefiles/game_file.h"
#include "gamefiles/program_folder.h"
#include "platform/fs/files.h"
#include "platform/text/sjis.h"

namespace engine {

CArchiveManager* g_pArchiveManager = nullptr;

CArchiveManager::~CArchiveManager() {
    Clear();
}

void CArchiveManager::Clear() {
    paths_.clear();
    members_.clear();
}

int32_t CArchiveManager::AddArchivePath(const std::string& path) {
    paths_.push_back(path);
    return int32_t(paths_.size()) - 1;
}

bool CArchiveManager::AddEntry(int32_t id, const std::string& name) {
    if (id < 0 || size_t(id) >= paths_.size()) return false;
    // emplace never overwrites: if archives 0 and 1 both hold the same name, lookups keep giving
    // archive 0.
    members_.emplace(platform::FoldName(name), id);
    return true;
}

bool CArchiveManager::AddArchive(const std::string& path) {
    int32_t id = AddArchivePath(path);
    if (id < 0) return false;
    std::unique_ptr<platform::HostFile> file = platform::OpenFileForRead(path);
    if (!file) return false;
    int64_t file_size = file->Size();
    uint8_t bytes[kArchiveHeaderSize];
    ArchiveHeader header;
    // Any failure from here on leaves the path registered with no entries.
    if (file_size < 0 || file->Read(bytes, sizeof bytes) != int64_t(sizeof bytes) ||
        !ParseArchiveHeader(bytes, sizeof bytes, uint64_t(file_size), &header)) {
        return false;
    }
    std::vector<uint8_t> tables;
    // The size passed the header's file-size check but can still be large; an allocation failure
    // makes the archive count as damaged.
    try {
        tables.resize(header.qwTablesSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t filled = 0;
    // Read may return fewer bytes than asked, so it repeats; zero or a negative result means the
    // tables cannot be completed.
    while (filled < tables.size()) {
        int64_t got = file->Read(tables.data() + filled, tables.size() - filled);
        if (got <= 0) return false;
        filled += size_t(got);
    }
    for (uint32_t i = 0; i < header.dwCount; ++i) {
        AddEntry(id, ReadArchiveMember(tables.data(), header, i).name);
    }
    return true;
}

bool CArchiveManager::FindArchive(const char* path, std::string* out) const {
    if (path == nullptr || out == nullptr) return false;
    out->clear();
    auto found = members_.find(platform::FoldName(LastNamePart(path)));
    if (found == members_.end()) return false;
    *out = paths_[size_t(found->second)];
    return true;
}

int InitArchiveManager() {
    // Tearing down first also stops holding, dropping held archives before the new index is built.
    DestroyArchiveManager();
    g_pArchiveManager = new (std::nothrow) CArchiveManager();
    if (g_pArchiveManager == nullptr) return 0;
    g_pArchiveManager->Clear();
    HoldArchiveFiles(true);

    std::string ini_path = std::string(g_szProgramFolder) + "archive.ini";
    GameFileHandle* h = OpenFileOrMember(ini_path.c_str(), "archive.dat");
    // A missing list is not a failure: the index stays empty and lookups find nothing.
    if (h == nullptr) return 1;
    // Ten extra zero bytes keep the text NUL-terminated after the file's content for
    // ParseArchiveList.
    std::vector<char> text(size_t(GetGameFileSize(h)) + 10, '\0');
    ReadGameFile(h, text.data());
    WaitGameFileRead(h);
    CloseGameFile(h);

    std::vector<std::string> names;
    if (ParseArchiveList(text.data(), &names)) {
        for (const std::string& name : names) {
            // Failures are ignored; list order fixes the ids and so which archive keeps a name
            // held by several.
            g_pArchiveManager->AddArchive(std::string(g_szProgramFolder) + name);
        }
    }
    return 1;
}

void DestroyArchiveManager() {
    HoldArchiveFiles(false);
    delete g_pArchiveManager;
    g_pArchiveManager = nullptr;
}

bool FindArchiveForFile(const char* path, std::string* out) {
    if (g_pArchiveManager == nullptr) return false;
    return g_pArchiveManager->FindArchive(path, out);
}

}  // namespace engine
