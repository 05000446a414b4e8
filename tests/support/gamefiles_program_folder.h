// A test's program folder wired to the file services as the engine's G:\ drive.
#pragma once

#include <string>
#include <vector>

#include "support/gamefiles_archive_writer.h"
#include "support/temp_folders.h"

namespace testsupport {

class GameFolder : public TempFolders {
public:
    GameFolder();
    ~GameFolder();

    // Writes an archive file below the program folder.
    void WriteArchive(const std::string& relative, const std::vector<ArchiveFixtureMember>& members,
                      const ArchiveFixtureOptions& options = {}) const;
};

// The engine path of a file of the program folder ("G:\" + relative with backslashes).
std::string GamePath(const std::string& relative);

}  // namespace testsupport
