// Where the engine was started from: the folder of argv[0] as given, not the folder the binary
// really lives in, so that a link to the engine placed in a game folder runs that game.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/files.h"

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// A bare name runs the first executable of that name on PATH, as the shell found it.
std::string SearchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::string();
    std::string_view rest = path;
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry stands for the current folder.
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::string();
}

}  // namespace

bool FindInvokedExecutable(const char* argv0, std::string* host_folder, std::string* file_name) {
    if (argv0 == nullptr || argv0[0] == '\0') return false;
    std::string invoked = argv0;
    if (invoked.find('/') == std::string::npos) invoked = SearchPath(invoked);
    if (invoked.empty() || !IsExecutableFile(invoked)) return false;

    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(invoked, error);
    if (error) return false;
    // Lexical only: "..", "." and doubled slashes go, links stay.
    const std::filesystem::path normal = absolute.lexically_normal();
    *host_folder = normal.parent_path().string();
    *file_name = normal.filename().string();
    return !file_name->empty();
}

}  // namespace platform
