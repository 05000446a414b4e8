/*
 * Tests the loose-file index: folders registered by name are walked under the program folder, and
 * FindLooseFile maps a queried name to the full path of the first file met with that name,
 * ignoring case and any folders in the query. SetUp builds a fresh index and TearDown destroys it,
 * so no registration carries over between tests. Files must exist before their folder is
 * registered, because a later registration of the same folder does not look at it again.
 */
#include "gamefiles/loose_files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gamefiles_program_folder.h"

namespace engine {
namespace {

class LooseFilesTest : public ::testing::Test {
protected:
    void SetUp() override { CreateLooseFileIndex(); }
    void TearDown() override { DestroyLooseFileIndex(); }

    std::string Find(const char* name) {
        char out[260] = {};
        return FindLooseFile(name, out) ? std::string(out) : "<none>";
    }
    testsupport::GameFolder folder_;
};

// graph is registered before se, so its BG01.EPA answers even a query that names se; inside graph
// the subfolder a is met before graph's own x.epa.
TEST_F(LooseFilesTest, FirstFileMetInRegistrationAndWalkOrderWins) {
    folder_.WriteProgramFile("graph/sub/BG01.EPA", "g");
    folder_.WriteProgramFile("se/bg01.epa", "s");
    folder_.WriteProgramFile("graph/a/x.epa", "sub first");
    folder_.WriteProgramFile("graph/x.epa", "after the subfolder");
    folder_.WriteProgramFile("voice/chapter1/LINE01.OGG", "v");
    for (const char* name : {"graph", "se", "voice", "bgm"})
        EXPECT_EQ(RegisterLooseFolder(name), 1);

    EXPECT_EQ(Find("G:\\se\\bg01.epa"), "G:\\GRAPH\\sub\\BG01.EPA");
    EXPECT_EQ(Find("G:\\voice\\line01.ogg"), "G:\\VOICE\\chapter1\\LINE01.OGG");
    EXPECT_EQ(Find("x.EPA"), "G:\\GRAPH\\a\\x.epa");
    EXPECT_EQ(Find("G:\\graph\\none.epa"), "<none>");
    // Three names end up stored: bg01.epa, x.epa and line01.ogg; a repeated name adds no entry,
    // and the absent bgm folder adds nothing.
    EXPECT_EQ(g_pLooseFileMap->size(), 3u);
}

TEST_F(LooseFilesTest, AFolderIsScannedOnceWhateverItsCase) {
    folder_.WriteProgramFile("graph/one.epa", "1");
    EXPECT_EQ(RegisterLooseFolder("graph"), 1);
    folder_.WriteProgramFile("graph/two.epa", "2");
    // Registering the same folder in another case still returns 1 but does not walk it again, so
    // two.epa stays unknown.
    EXPECT_EQ(RegisterLooseFolder("GRAPH"), 1);
    EXPECT_EQ(Find("two.epa"), "<none>");
    EXPECT_NE(Find("one.epa"), "<none>");
    // A folder that does not exist adds nothing and is no failure.
    EXPECT_EQ(RegisterLooseFolder("bgm"), 1);
    EXPECT_EQ(g_pLooseFileMap->size(), 1u);
}

TEST_F(LooseFilesTest, TwoByteNamesAndFailures) {
    folder_.WriteProgramFile("se/\xe3\x82\xbd.ogg", "so");  // ソ as UTF-8 on disk
    EXPECT_EQ(RegisterLooseFolder("se"), 1);
    // The name written to disk is found with the two-byte form the query uses, and the upper-case
    // extension in the query still matches.
    EXPECT_EQ(Find("G:\\se\\\x83\x5C.OGG"), "G:\\SE\\\x83\x5C.ogg");
    // A null folder or a null query fails with 0; after the index is destroyed, registering fails
    // and lookups find nothing.
    EXPECT_EQ(RegisterLooseFolder(nullptr), 0);
    EXPECT_EQ(FindLooseFile(nullptr, nullptr), 0);
    DestroyLooseFileIndex();
    EXPECT_EQ(RegisterLooseFolder("graph"), 0);
    EXPECT_EQ(Find("x.ogg"), "<none>");
}

}  // namespace
}  // namespace engine
