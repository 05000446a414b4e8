// Prints the digests that the start-up data check expects for a game's program folder: one
// line per file, its name and the MD5 of its first 8192 bytes, found the way the engine finds
// it (plain file, an archive listed in archive.ini, or a loose folder).
//
// Usage: print_digests <program folder>
// Exit status 1 when a file is missing. A build configured with MOVRA_GAME_DIR runs this program
// on that folder and takes its lines as the digests the build holds (cmake/GameDigests.cmake).
#include <cstdio>
#include <string>

#include "gamefiles/data_digest.h"
#include "gamefiles/game_file.h"
#include "platform/fs/files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    platform::SetProgramFolderHost(argv[1]);
    engine::InitGameFileIndexes();
    int missing = 0;
    for (int i = 0; engine::g_apszDigestFiles[i] != nullptr; ++i) {
        char hex[33];
        if (engine::ComputeDataFileDigest(engine::g_apszDigestFiles[i], hex)) {
            std::printf("%-12s %s\n", engine::g_apszDigestFiles[i], hex);
        } else {
            std::printf("%-12s (not found)\n", engine::g_apszDigestFiles[i]);
            ++missing;
        }
    }
    engine::DestroyGameFileIndexes();
    return missing == 0 ? 0 : 1;
}
