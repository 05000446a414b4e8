/*
 * Checks that LoadScriptData finds the scenario, the file-name table and the text data in either
 * of two layouts, and that it fails when there is no text data. In the first layout the files sit
 * loose in the program folder, and a plain textdata.dat replaces a stale scrambled textdata.bin on
 * disk. In the second they are members of archive.dat, and nothing is written. Each test writes
 * its files and then calls InitGameFileIndexes before loading. TearDown destroys the indexes so
 * that the next test builds its own.
 */
#include <gtest/gtest.h>

#include "gamefiles/game_file.h"
#include "script/script_data.h"
#include "support/gamefiles_program_folder.h"
#include "support/scenario_assembler.h"

namespace {

using testsupport::ArchiveFixtureMember;
using testsupport::FileNameTableWriter;
using testsupport::ScenarioAssembler;
using testsupport::TextDataWriter;

struct ScriptFilesTest : ::testing::Test {
    void SetUp() override {
        // The save point numbered 1 is what FindResumePoint(1) must later find.
        scenario = ScenarioAssembler().SavePoint(1).End().Build();
        FileNameTableWriter writer;
        writer.Add("bg.epa");
        names = writer.Build();
        // Only fresh's offset is kept. stale holds different text, so reading back "fresh text"
        // shows that the stale table was not used.
        offset = fresh.Add("fresh text");
        stale.Add("stale text");
    }
    void TearDown() override { engine::DestroyGameFileIndexes(); }

    testsupport::GameFolder folder;
    std::vector<uint8_t> scenario, names;
    TextDataWriter fresh, stale;
    uint32_t offset = 0;
};

TEST_F(ScriptFilesTest, PlainTextdataDatRewritesTextdataBinInTheProgramFolder) {
    folder.WriteProgramFile("scenario.dat", scenario);
    folder.WriteProgramFile("filename.dat", names);
    folder.WriteProgramFile("textdata.dat", fresh.BuildPlain());
    folder.WriteProgramFile("textdata.bin", stale.BuildScrambled());
    // The indexes are built after the files are written, so they reflect this test's layout.
    engine::InitGameFileIndexes();

    ASSERT_TRUE(engine::LoadScriptData());
    // The stale textdata.bin on disk now holds the scrambled form of the fresh text.
    EXPECT_EQ(testsupport::ReadHostFile(folder.ProgramFolder() / "textdata.bin"),
              fresh.BuildScrambled());
    EXPECT_STREQ(engine::GetTextData(offset), "fresh text");
    // The first name added to the table answers to number 1.
    EXPECT_STREQ(engine::GetFileName(1), "bg.epa");
    EXPECT_NE(engine::FindResumePoint(1), nullptr);
}

TEST_F(ScriptFilesTest, ReadsEverythingFromArchiveDatWithoutWriting) {
    folder.WriteArchive("archive.dat",
                        {ArchiveFixtureMember{"scenario.dat", scenario},
                         ArchiveFixtureMember{"filename.dat", names},
                         ArchiveFixtureMember{"textdata.bin", fresh.BuildScrambled()}});
    engine::InitGameFileIndexes();

    ASSERT_TRUE(engine::LoadScriptData());
    EXPECT_STREQ(engine::GetTextData(offset), "fresh text");
    EXPECT_FALSE(std::filesystem::exists(folder.ProgramFolder() / "textdata.bin"));
}

TEST_F(ScriptFilesTest, FailsWithoutTheTextData) {
    folder.WriteProgramFile("scenario.dat", scenario);
    folder.WriteProgramFile("filename.dat", names);
    engine::InitGameFileIndexes();
    // Scenario and names alone are not enough: without any text data the load fails.
    EXPECT_FALSE(engine::LoadScriptData());
}

}  // namespace
