/*
 * Tests the process-wide archive index that InitArchiveManager builds from an archive.ini list, by
 * asking FindArchiveForFile which archive holds a member name. Each test writes archives into a
 * GameFolder, initialises the index, and queries through Find. TearDown destroys the global
 * manager, so every test starts with no index. The cases cover the first listed archive winning,
 * missing or damaged archives keeping their place, the list read loose or else from archive.dat,
 * and lookups with no index at all.
 */
#include "gamefiles/archive_index.h"

#include <gtest/gtest.h>

#include <string>

#include "gamefiles/game_file.h"
#include "support/gamefiles_program_folder.h"
#include "support/gamefiles_text_writers.h"

namespace engine {
namespace {

using testsupport::GameFolder;
using testsupport::TextMember;

class ArchiveIndexTest : public ::testing::Test {
protected:
    // Clears g_pArchiveManager, which NoIndexAnswersFalse checks is null afterwards, so no index
    // leaks into the next test.
    void TearDown() override { DestroyArchiveManager(); }

    std::string Find(const char* path) {
        std::string out = "stale";
        return FindArchiveForFile(path, &out) ? out : "<none> " + out;
    }
    GameFolder folder_;
};

TEST_F(ArchiveIndexTest, FirstListedArchiveHoldingANameWins) {
    folder_.WriteProgramFile("archive.ini", testsupport::ArchiveIniText({"A.dat", "B.dat"}));
    folder_.WriteArchive("A.dat", {TextMember("x.ogg", "a"), TextMember("bg01.epa", "a")});
    folder_.WriteArchive("B.dat", {TextMember("X.OGG", "b"), TextMember("y.ogg", "b"),
                                   TextMember("y.ogg", "b again")});
    ASSERT_EQ(InitArchiveManager(), 1);
    // Drive and directory are ignored, so only x.ogg is matched. A.dat holds x.ogg and B.dat holds
    // X.OGG, and A.dat is listed first, so it wins.
    EXPECT_EQ(Find("G:\\bgm\\x.ogg"), "G:\\A.dat");
    EXPECT_EQ(Find("y.ogg"), "G:\\B.dat");
    for (const char* path : {"GRAPH\\BG01.EPA", "graph\\bg01.epa", "bg01.epa"}) {
        EXPECT_EQ(Find(path), "G:\\A.dat") << path;
    }
    EXPECT_EQ(Find("graph\\none.epa"), "<none> ");  // out is emptied
    // Five members were written, but X.OGG and the second y.ogg fold onto names already present,
    // leaving x.ogg, bg01.epa and y.ogg.
    EXPECT_EQ(g_pArchiveManager->EntryCount(), 3u);
}

TEST_F(ArchiveIndexTest, MissingOrDamagedArchiveKeepsItsPlace) {
    testsupport::ArchiveFixtureOptions lie;
    // A member count far beyond the bytes actually written makes bad.dat unreadable.
    lie.count = 0x10000000;
    folder_.WriteProgramFile("archive.ini",
                             testsupport::ArchiveIniText({"missing.dat", "bad.dat", "c.dat"}));
    folder_.WriteArchive("bad.dat", {TextMember("bad.txt", "x")}, lie);
    folder_.WriteArchive("c.dat", {TextMember("c.txt", "c")});
    ASSERT_EQ(InitArchiveManager(), 1);
    // One slot per listed name, even for a missing or unreadable archive, so c.dat is still third.
    ASSERT_EQ(g_pArchiveManager->Paths().size(), 3u);
    EXPECT_EQ(g_pArchiveManager->Paths()[2], "G:\\c.dat");
    EXPECT_EQ(Find("c.txt"), "G:\\c.dat");
    EXPECT_EQ(Find("bad.txt"), "<none> ");
}

TEST_F(ArchiveIndexTest, ArchiveListComesFromThePlainFileElseFromArchiveDat) {
    // With no loose archive.ini, the list comes from the archive.ini member inside archive.dat.
    folder_.WriteArchive("archive.dat", {TextMember("archive.ini", "file = inner.dat\r\n")});
    folder_.WriteArchive("inner.dat", {TextMember("i.txt", "i")});
    folder_.WriteArchive("outer.dat", {TextMember("o.txt", "o")});
    ASSERT_EQ(InitArchiveManager(), 1);
    EXPECT_EQ(Find("i.txt"), "G:\\inner.dat");

    folder_.WriteProgramFile("archive.ini", "; list\r\nfilename = outer.dat\r\n");
    // The loose archive.ini now wins, and the entries from inner.dat are gone.
    ASSERT_EQ(InitArchiveManager(), 1);  // rebuilt from scratch
    EXPECT_EQ(Find("o.txt"), "G:\\outer.dat");
    EXPECT_EQ(Find("i.txt"), "<none> ");

    // A "file" line without its equals sign registers nothing at all.
    folder_.WriteProgramFile("archive.ini", "file = outer.dat\r\nfile inner.dat\r\n");
    ASSERT_EQ(InitArchiveManager(), 1);
    EXPECT_TRUE(g_pArchiveManager->Paths().empty());
}

TEST_F(ArchiveIndexTest, NoIndexAnswersFalse) {
    // Before InitArchiveManager there is no manager, and out is left untouched.
    EXPECT_EQ(Find("x.ogg"), "<none> stale");
    ASSERT_EQ(InitArchiveManager(), 1);  // no archive.ini: an empty index
    EXPECT_EQ(Find("x.ogg"), "<none> ");
    DestroyArchiveManager();
    EXPECT_EQ(g_pArchiveManager, nullptr);

    CArchiveManager manager;
    // An entry needs a path at that index first. AddArchivePath returns the new path's index, 0
    // for the first.
    EXPECT_FALSE(manager.AddEntry(0, "x"));
    EXPECT_EQ(manager.AddArchivePath("G:\\a.dat"), 0);
    EXPECT_TRUE(manager.AddEntry(0, "x"));
    EXPECT_FALSE(manager.AddEntry(-1, "y"));
    // A null name and a null out are refused.
    EXPECT_FALSE(manager.FindArchive(nullptr, nullptr));
}

}  // namespace
}  // namespace engine
