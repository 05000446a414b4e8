/*
 * Wires a TempFolders up through MapDrivesTo when constructed and writes archives into it;
 * GamePath turns relative paths into engine paths.
 */
#include "support/gamefiles_program_folder.h"

namespace testsupport {

GameFolder::GameFolder() {
    MapDrivesTo(*this);
}

GameFolder::~GameFolder() = default;

void GameFolder::WriteArchive(const std::string& relative,
                              const std::vector<ArchiveFixtureMember>& members,
                              const ArchiveFixtureOptions& options) const {
    WriteProgramFile(relative, BuildArchive(members, options));
}

std::string GamePath(const std::string& relative) {
    // "graph/a.epa" becomes "G:\graph\a.epa"; only forward slashes change.
    std::string path = "G:\\" + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

}  // namespace testsupport
