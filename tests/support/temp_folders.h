// A private program folder and save folder for one test, removed when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class TempFolders {
public:
    TempFolders();
    ~TempFolders();
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;

    // Host paths of the test's program folder, its save folder and the data root under which
    // other drive letters are mapped.
    const std::filesystem::path& Root() const { return root_; }
    const std::filesystem::path& ProgramFolder() const { return program_; }
    const std::filesystem::path& SaveFolder() const { return save_; }
    const std::filesystem::path& DataRoot() const { return data_; }

    // Writes a file below the program folder (host-relative path, '/' separated), creating
    // its folders.
    void WriteProgramFile(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void WriteProgramFile(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path root_, program_, save_, data_;
};

std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path);

// Points the engine's file services at the folders: G:\ is the program folder and the other
// drive letters live below the data root.
void MapDrivesTo(const TempFolders& folders);

}  // namespace testsupport
