// The archive index: every member name of the archives listed in archive.ini, mapped to the
// archive that holds it, so that a file can be found without knowing its archive. Built once
// at start-up before the other threads exist, only read while they run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class CArchiveManager {
public:
    CArchiveManager() = default;
    virtual ~CArchiveManager();

    void Clear();
    // Appends path and returns its id (its position in the list).
    int32_t AddArchivePath(const std::string& path);
    // Maps the upper-cased name to id unless it is mapped already; false for an unknown id.
    bool AddEntry(int32_t id, const std::string& name);
    // Registers path, then enters each of its member names. False when the file cannot be
    // opened or is damaged (the path stays registered, so later ids keep their places).
    bool AddArchive(const std::string& path);
    // The full path of the archive that holds the part of path after its last separator.
    bool FindArchive(const char* path, std::string* out) const;

    const std::vector<std::string>& Paths() const { return paths_; }
    size_t EntryCount() const { return members_.size(); }

private:
    std::vector<std::string> paths_;
    std::map<std::string, int32_t> members_;
};

extern CArchiveManager* g_pArchiveManager;

// (Re)builds g_pArchiveManager from archive.ini (the program folder's, else the member of
// archive.dat). 0 only when the index cannot be made.
int InitArchiveManager();
void DestroyArchiveManager();
// False when there is no index or no listed archive holds the name.
bool FindArchiveForFile(const char* path, std::string* out);

}  // namespace engine
