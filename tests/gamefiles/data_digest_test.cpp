/*
 * Tests CheckDataFiles, which compares the MD5 digest of the start of each of five data files with
 * an expected hex string. The fixture writes GAME.ini, SE.dat and graphic.bin loose, and BGM.ini
 * inside BGM.dat listed in archive.ini, then builds the game-file indexes. Expected computes every
 * digest independently from the written bytes. The tests show that only the digested start counts,
 * that checking stops at the first mismatch and reports how many files it reached, that hex case
 * matters, and that BGM.ini is found only through a listed archive.
 */
#include "gamefiles/data_digest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "gamefiles/game_file.h"
#include "gamefiles/md5.h"
#include "support/gamefiles_program_folder.h"
#include "support/gamefiles_text_writers.h"

namespace engine {
namespace {

using testsupport::TextMember;

// Digests at most kDigestedBytes from the start. hex holds 32 digits plus the terminator.
std::string DigestOfStart(const std::vector<uint8_t>& bytes) {
    char hex[33];
    Md5Hex(bytes.data(), std::min(bytes.size(), kDigestedBytes), hex);
    return hex;
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class DataDigestTest : public ::testing::Test {
protected:
    // The five files: GAME.ini and SE.dat loose, BGM.ini inside BGM.dat (listed in
    // archive.ini), graphic.bin a large loose file.
    void SetUp() override {
        game_ini_ = Bytes(testsupport::GameIniText("Title"));
        testsupport::BgmIniEntry entry;
        entry.name = "bgm01";
        entry.src = "bgm01.ogg";
        bgm_ini_ = Bytes(testsupport::BgmIniText({entry}));
        // 100000 bytes, well past the digested start, so a byte can be changed on either side of
        // the limit.
        graphic_bin_.resize(100000);
        for (size_t i = 0; i < graphic_bin_.size(); ++i) graphic_bin_[i] = uint8_t(i * 7);
        se_dat_ = testsupport::BuildArchive({TextMember("se01.ogg", "se")});
        folder_.WriteProgramFile("GAME.ini", game_ini_);
        folder_.WriteProgramFile("SE.dat", se_dat_);
        folder_.WriteProgramFile("graphic.bin", graphic_bin_);
        WriteBgm(true);
    }
    void TearDown() override { DestroyGameFileIndexes(); }

    // Rewrites archive.ini, listing BGM.dat or nothing, and rewrites BGM.dat. It then rebuilds the
    // indexes so later checks see the change. bgm_dat_ is read back from disk because its digest
    // covers the archive file's own bytes.
    void WriteBgm(bool listed) {
        folder_.WriteProgramFile(
            "archive.ini", testsupport::ArchiveIniText(listed ? std::vector<std::string>{"BGM.dat"}
                                                              : std::vector<std::string>{}));
        folder_.WriteArchive("BGM.dat", {{"BGM.ini", bgm_ini_}});
        bgm_dat_ = testsupport::ReadHostFile(folder_.ProgramFolder() / "BGM.dat");
        DestroyGameFileIndexes();
        InitGameFileIndexes();
    }

    // The order must match g_apszDigestFiles: GAME.ini, BGM.ini, BGM.dat, SE.dat, graphic.bin.
    std::vector<std::string> Expected() const {
        return {DigestOfStart(game_ini_), DigestOfStart(bgm_ini_), DigestOfStart(bgm_dat_),
                DigestOfStart(se_dat_), DigestOfStart(graphic_bin_)};
    }

    bool Check(const std::vector<std::string>& expected, int* checked = nullptr) {
        DataDigests digests;
        // The digests point into the strings of expected, which outlive the call.
        for (int i = 0; i < kDigestFileCount; ++i) digests[size_t(i)] = expected[size_t(i)].c_str();
        return CheckDataFiles(digests, checked);
    }

    testsupport::GameFolder folder_;
    std::vector<uint8_t> game_ini_, bgm_ini_, bgm_dat_, se_dat_, graphic_bin_;
};

TEST_F(DataDigestTest, MatchingFilesPassOnlyTheirFirst8192BytesCount) {
    int checked = 0;
    EXPECT_TRUE(Check(Expected(), &checked));
    // All five files were reached and matched.
    EXPECT_EQ(checked, 5);

    graphic_bin_[8192] ^= 0xFF;  // past the digested start: still the same data
    folder_.WriteProgramFile("graphic.bin", graphic_bin_);
    EXPECT_TRUE(Check(Expected()));
    std::vector<std::string> expected = Expected();
    graphic_bin_[8191] ^= 0xFF;
    folder_.WriteProgramFile("graphic.bin", graphic_bin_);
    // expected was taken before byte 8191 changed, so graphic.bin's digest no longer matches.
    EXPECT_FALSE(Check(expected));
}

TEST_F(DataDigestTest, StopsAtTheFirstFileThatFails) {
    std::vector<std::string> expected = Expected();
    expected[1] = std::string(32, '0');
    expected[3] = std::string(32, '0');
    int checked = 0;
    EXPECT_FALSE(Check(expected, &checked));
    // The second file fails and checking stops, so the fourth, also wrong, is never reached.
    EXPECT_EQ(checked, 2);

    expected = Expected();
    for (char& digit : expected[0]) digit = char(std::toupper(digit));
    EXPECT_FALSE(Check(expected, &checked));  // compared with regard to case
    EXPECT_EQ(checked, 1);
}

TEST_F(DataDigestTest, FilesAreFoundWithoutADefaultArchive) {
    WriteBgm(false);  // BGM.ini now only inside a BGM.dat that archive.ini does not list
    int checked = 0;
    // BGM.ini can no longer be found, so the second file fails, and it is still counted as
    // checked.
    EXPECT_FALSE(Check(Expected(), &checked));
    EXPECT_EQ(checked, 2);

    std::filesystem::remove(folder_.ProgramFolder() / "GAME.ini");
    EXPECT_FALSE(Check(Expected(), &checked));
    // With GAME.ini gone, the very first file fails.
    EXPECT_EQ(checked, 1);
}

TEST(DataDigestTable, ListsTheFiveFilesInOrder) {
    const char* names[] = {"GAME.ini", "BGM.ini", "BGM.dat", "SE.dat", "graphic.bin"};
    for (int i = 0; i < kDigestFileCount; ++i) EXPECT_STREQ(g_apszDigestFiles[i], names[i]);
    // A null pointer follows the five names.
    EXPECT_EQ(g_apszDigestFiles[kDigestFileCount], nullptr);
    for (const char* digest : BuiltInDataDigests()) EXPECT_EQ(std::string(digest).size(), 32u);
}

}  // namespace
}  // namespace engine
