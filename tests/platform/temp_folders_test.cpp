/*
 * Checks that a TempFolders object writes program files under its own root and removes that root
 * when it goes out of scope.
 */
#include "support/temp_folders.h"

#include <gtest/gtest.h>

namespace {

TEST(TempFolders, GivesEachTestItsOwnProgramFolderAndRemovesIt) {
    std::filesystem::path root;
    {
        testsupport::TempFolders folders;
        root = folders.Root();
        folders.WriteProgramFile("graph/a.txt", "abc");
        EXPECT_EQ(testsupport::ReadHostFile(folders.ProgramFolder() / "graph/a.txt").size(), 3u);
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
