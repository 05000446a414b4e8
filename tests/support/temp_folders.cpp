/*
 * Creates a uniquely named folder under the system temporary directory with a program folder and a
 * data root beneath it, removes the whole tree on destruction, and lets the engine's drive mapping
 * point into it.
 */
#include "support/temp_folders.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/fs/files.h"

namespace testsupport {

namespace fs = std::filesystem;

TempFolders::TempFolders() {
    std::random_device rd;
    // create_directory fails when the name already exists, so up to 100 random names are tried
    // before giving up with an exception.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() /
                             ("movra-test-" + std::to_string(rd()) + std::to_string(attempt));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            root_ = candidate;
            break;
        }
    }
    if (root_.empty()) throw std::runtime_error("cannot create a temporary folder");
    program_ = root_ / "game";
    // The save folder is only named below the program folder; it is not created here.
    save_ = program_ / "save";
    data_ = root_ / "data";
    fs::create_directories(program_);
    fs::create_directories(data_);
}

TempFolders::~TempFolders() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
}

void TempFolders::WriteProgramFile(const std::string& relative,
                                   const std::vector<uint8_t>& bytes) const {
    fs::path path = program_ / relative;
    // Missing parent folders are made first, and an existing file is truncated and overwritten.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void TempFolders::WriteProgramFile(const std::string& relative, const std::string& text) const {
    WriteProgramFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadHostFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

void MapDrivesTo(const TempFolders& folders) {
    platform::SetProgramFolderHost(folders.ProgramFolder().string());
    platform::SetDataRootHost(folders.DataRoot().string());
}

}  // namespace testsupport
