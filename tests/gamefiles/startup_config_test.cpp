/*
 * Tests loading GAME.ini and Install.ini through the game-file layer into the globals g_GameIni
 * and g_szSaveDir. GAME.ini may come from the program folder or from a member of archive.dat.
 * TearDown frees g_GameIni and destroys the indexes after each test, so no loaded state reaches
 * the next test.
 */
#include "gamefiles/startup_config.h"

#include <gtest/gtest.h>

#include <string>

#include "gamefiles/game_file.h"
#include "support/gamefiles_program_folder.h"
#include "support/gamefiles_text_writers.h"

namespace engine {
namespace {

using testsupport::TextMember;

class StartupConfigTest : public ::testing::Test {
protected:
    void TearDown() override {
        FreeGameIni(&g_GameIni);
        DestroyGameFileIndexes();
    }
    testsupport::GameFolder folder_;
};

TEST_F(StartupConfigTest, GameIniIsReadFromTheFolderOrArchiveDat) {
    folder_.WriteArchive("archive.dat",
                         {TextMember("GAME.ini", testsupport::GameIniText("  Packed Title  "))});
    InitGameFileIndexes();
    ASSERT_EQ(LoadGameIni(&g_GameIni), 1);
    // Leading spaces of the title are dropped; trailing ones are kept.
    EXPECT_STREQ(g_GameIni.title, "Packed Title  ");
    EXPECT_STREQ(g_GameIni.second, "ver 1.00");
    FreeGameIni(&g_GameIni);

    // Far longer than its buffer: only the start is read. The next run finds the file (a run
    // takes the program folder as it found it at start-up).
    folder_.WriteProgramFile("GAME.ini", testsupport::GameIniText("Loose", std::string(5000, 'v')));
    // The indexes are rebuilt, as a new run would do, before loading again.
    DestroyGameFileIndexes();
    InitGameFileIndexes();
    ASSERT_EQ(LoadGameIni(&g_GameIni), 1);
    EXPECT_STREQ(g_GameIni.title, "Loose");
    // Only as much of the 5000-character second line as fits in the read is kept: 519 - 9 = 510
    // characters.
    EXPECT_EQ(std::string(g_GameIni.second), std::string(519 - 9, 'v'));
}

TEST_F(StartupConfigTest, GameIniWithoutASecondLineLeavesNoTitle) {
    folder_.WriteProgramFile("GAME.ini", "Only a title\r\n");
    // Without a second line loading fails and leaves title and buffer null, so FreeGameIni has
    // nothing to free and returns 0; a null target fails too.
    EXPECT_EQ(LoadGameIni(&g_GameIni), 0);
    EXPECT_EQ(g_GameIni.title, nullptr);
    EXPECT_EQ(g_GameIni.buffer, nullptr);
    EXPECT_EQ(FreeGameIni(&g_GameIni), 0);
    EXPECT_EQ(LoadGameIni(nullptr), 0);
}

TEST_F(StartupConfigTest, SaveFolderComesFromInstallIniElseTheSaveSubfolder) {
    struct Case {
        const char* content;  // nullptr: no Install.ini
        const char* folder;
    };
    const Case cases[] = {
        {nullptr, "G:\\save\\"},
        {"save=D:\\Saves", "D:\\Saves\\"},
        {"save=D:\\Saves\r\n", "D:\\Saves\\"},
        {"save=", "\\"},
        {"SAVE=D:\\Saves", "G:\\save\\"},
        {" save=D:\\Saves", "G:\\save\\"},
        {"sav", "G:\\save\\"},
    };
    for (const Case& c : cases) {
        // Each case starts with no Install.ini, so the file of an earlier case cannot leak into
        // it.
        std::filesystem::remove(folder_.ProgramFolder() / "Install.ini");
        if (c.content) folder_.WriteProgramFile("Install.ini", std::string(c.content));
        // LoadSaveFolder returns 1 even when it falls back to G:\save\; the key must start the
        // file in exactly this case, and an empty value gives "\".
        EXPECT_EQ(LoadSaveFolder(), 1);
        EXPECT_STREQ(g_szSaveDir, c.folder) << (c.content ? c.content : "(none)");
    }
    // Over-long, and only inside archive.dat (Install.ini has no default archive).
    folder_.WriteProgramFile("Install.ini", "save=" + std::string(5000, 'x'));
    // An over-long value is refused and the fallback folder is kept.
    LoadSaveFolder();
    EXPECT_STREQ(g_szSaveDir, "G:\\save\\");
    std::filesystem::remove(folder_.ProgramFolder() / "Install.ini");
    folder_.WriteArchive("archive.dat", {TextMember("Install.ini", "save=D:\\X")});
    InitGameFileIndexes();
    LoadSaveFolder();
    EXPECT_STREQ(g_szSaveDir, "G:\\save\\");
}

}  // namespace
}  // namespace engine
