#include "gamefiles/game_file.h"

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/archive_index.h"
#include "gamefiles/loose_files.h"
#include "gamefiles/program_folder.h"
#include "platform/text/sjis.h"

namespace engine {
namespace {

// Guards the loose-file index lookup, which the game thread and the sound thread both reach.
std::mutex g_csFileLock;

// Reads up to count bytes at the handle's position and moves it on; the file is shared by
// the handles of an archive's members, so its own position is never used.
int ReadInto(GameFileHandle* h, void* buffer, uint32_t count) {
    if (h == nullptr || !h->hFile) return 0;
    h->dwRequested = count;
    h->dwRead = 0;
    int64_t got = h->hFile->ReadAt(buffer, count, h->qwPosition);
    if (got < 0) return 0;
    h->qwPosition += uint64_t(got);
    h->dwRead = uint32_t(got);
    return 1;
}

// The engine writes its own files (saved games, system data, thumbnails, compiled data) into
// folders that a fresh installation may not have yet, the save folder above all: the folder
// of path is made when it is missing.
bool MakeFolderOf(const char* path) {
    std::string_view whole(path);
    size_t separator = platform::FindLastSeparator(whole);
    if (separator == std::string_view::npos) return true;
    std::string_view folder = whole.substr(0, separator + 1);
    if (platform::FolderExists(folder)) return true;
    return platform::CreateFolders(folder);
}

}  // namespace

void InitFileLock() {}

void DeleteFileLock() {}

GameFileHandle* OpenFileOrMember(const char* name, const char* archive_path) {
    if (name == nullptr) return nullptr;
    auto h = std::make_unique<GameFileHandle>();
    h->hFile = platform::OpenFileForRead(name);
    if (h->hFile) {
        int64_t size = h->hFile->OpenedStamp().size;
        h->dwKind = kGameFilePlain;
        h->dwSize = uint32_t(size < 0 ? 0 : uint64_t(size));
        h->dwBase = 0;
        return h.release();
    }
    if (archive_path == nullptr) return nullptr;
    h->dwKind = kGameFileMember;
    h->dwSize = OpenArchiveMember(h.get(), archive_path, name);
    if (h->dwSize == 0) return nullptr;
    return h.release();
}

GameFileHandle* OpenGameFile(const char* name, const char* default_archive) {
    if (name == nullptr) return nullptr;
    std::string archive;
    if (FindArchiveForFile(name, &archive)) return OpenFileOrMember(name, archive.c_str());

    GameFileHandle* h = nullptr;
    if (default_archive != nullptr) {
        std::string path = std::string(g_szProgramFolder) + default_archive;
        h = OpenFileOrMember(name, path.c_str());
    } else {
        h = OpenFileOrMember(name, nullptr);
    }
    if (h != nullptr) return h;

    std::lock_guard<std::mutex> lock(g_csFileLock);
    char loose[kPathSize] = {};
    if (FindLooseFile(name, loose)) h = OpenFileOrMember(loose, nullptr);
    return h;
}

int ReadGameFile(GameFileHandle* h, void* buffer) {
    if (h == nullptr) return 0;
    return ReadInto(h, buffer, h->dwSize);
}

bool ReadWholeGameFile(GameFileHandle* h, std::vector<uint8_t>* out) {
    if (h == nullptr) return false;
    try {
        out->assign(GetGameFileSize(h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SeekGameFile(h, 0);
    return ReadGameFile(h, out->data()) == 1 && GetGameFileReadCount(h) == out->size();
}

int ReadGameFilePart(GameFileHandle* h, void* buffer, uint32_t /*position*/, uint32_t count) {
    return ReadInto(h, buffer, count);
}

uint32_t SeekGameFile(GameFileHandle* h, uint32_t position) {
    if (h == nullptr || !h->hFile) return 0;
    // Any place from the start on is a position, past the end too (a read there reads
    // nothing), so a seek never fails.
    h->qwPosition = uint64_t(h->dwBase) + position;
    return uint32_t(h->qwPosition);
}

uint32_t GetGameFileSize(const GameFileHandle* h) {
    return h->dwSize;
}

uint64_t GetGameFileLength(const GameFileHandle* h) {
    if (h->dwKind != kGameFilePlain || !h->hFile) return h->dwSize;
    const int64_t size = h->hFile->OpenedStamp().size;
    return size < 0 ? 0 : uint64_t(size);
}

uint32_t GetGameFileReadCount(const GameFileHandle* h) {
    return h->dwRead;
}

int WaitGameFileRead(GameFileHandle* h) {
    if (h == nullptr || !h->hFile) return 0;
    // Reads here are synchronous: once a read has returned, its count is final. A short read
    // (end of a truncated file) will never complete, so it is answered at once.
    return h->dwRead >= h->dwRequested ? 1 : 0;
}

void CloseGameFile(GameFileHandle* h) {
    delete h;
}

int WriteWholeFile(const char* path, const void* buffer, uint32_t count) {
    if (path == nullptr || (buffer == nullptr && count != 0)) return 0;
    if (!MakeFolderOf(path)) return 0;
    return platform::WriteFileAtomic(path, buffer, count) ? 1 : 0;
}

int AppendWholeFile(const char* path, const void* buffer, uint32_t count) {
    if (path == nullptr || (buffer == nullptr && count != 0)) return 0;
    std::vector<uint8_t> bytes;
    if (platform::FileExists(path) && !platform::ReadWholeFile(path, &bytes)) return 0;
    const uint8_t* add = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), add, add + count);
    if (!MakeFolderOf(path)) return 0;
    return platform::WriteFileAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

void InitGameFileIndexes() {
    // The program folder as the run finds it: its own files and the engine's later writes.
    platform::KeepProgramFolderListing(true);
    InitFileLock();
    CreateLooseFileIndex();
    for (const char* folder : {"graph", "se", "voice", "bgm"}) RegisterLooseFolder(folder);
    InitArchiveManager();
}

void DestroyGameFileIndexes() {
    DestroyArchiveManager();
    DestroyLooseFileIndex();
    DeleteFileLock();
    platform::KeepProgramFolderListing(false);
}

}  // namespace engine
