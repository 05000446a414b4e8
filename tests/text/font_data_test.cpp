/*
 * Loads font data files from a game archive and checks the lookups made over them. The fixture
 * writes an archive of named members, builds the game file indexes, then loads the font data files
 * and checks the count they return. TearDown frees both again. SmallFile builds a file of three
 * records, one for each width class, that the tests read back through IsCustomGlyph,
 * FindCustomGlyph and GetFontDataGlyph. The last two tests call ParseFontDataFile directly on cut
 * buffers and on headers that do not match their bitmaps.
 */
#include "text/font_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamefiles/game_file.h"
#include "support/font_data_writer.h"
#include "support/gamefiles_program_folder.h"

namespace engine {
namespace {

using testsupport::BuildFontDataFile;
using testsupport::FilledGlyph;
using testsupport::FontDataFixture;

class FontDataTest : public ::testing::Test {
protected:
    // Frees the loaded files before the indexes they were read through, so each test starts with
    // nothing loaded.
    void TearDown() override {
        FreeFontDataFiles();
        DestroyGameFileIndexes();
    }
    // The tests expect 1 when every member loads, and 0 when one fails to parse even though
    // earlier files stay loaded.
    void Load(const std::vector<testsupport::ArchiveFixtureMember>& members, uint32_t expected) {
        folder_.WriteArchive("archive.dat", members);
        InitGameFileIndexes();
        EXPECT_EQ(LoadFontDataFiles(), expected);
    }
    testsupport::GameFolder folder_;
};

// One half-width, one full-width and one special record, filled with value, value + 1 and value +
// 2. SmallFile(16, 10) therefore gives bytes 10, 11 and 12, read back below as bitmap[0] == 11 and
// special[0] == 12. word20 is fixed so the lookup's word output can be checked.
std::vector<uint8_t> SmallFile(uint32_t size, uint8_t value) {
    FontDataFixture fixture;
    fixture.glyph_size = size;
    fixture.word20 = 0xABCD;
    fixture.records = {FilledGlyph(0x41, size, value), FilledGlyph(0x4881, size, value + 1),
                       FilledGlyph(0xFF05, size, value + 2)};
    return BuildFontDataFile(fixture);
}

TEST_F(FontDataTest, AFileNumberedAsAFontTypeServesThatType) {
    Load({{"fontdata.003", SmallFile(16, 10)}}, 1);
    ASSERT_EQ(LoadedFontDataFiles().size(), 1u);
    EXPECT_EQ(LoadedFontDataFiles()[0].id, 3u);
    EXPECT_TRUE(IsCustomGlyph(3, 0x41));
    EXPECT_FALSE(IsCustomGlyph(0x10003, 0x41));  // the bold bit makes another font type
    EXPECT_TRUE(IsCustomGlyph(1, 0xFF01));       // special glyphs always are
    EXPECT_FALSE(IsCustomGlyph(1, 0x41));

    int32_t size = 24;
    uint32_t bytes = 0, word = 0;
    // size goes in as the box's 24 and comes back as the file's 16. bytes is 16 x 16 = 256 for a
    // full-width code.
    const uint8_t* bitmap = FindCustomGlyph(3, 0x4881, &size, &bytes, &word);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(size, 16);  // the file's size replaces the box's
    EXPECT_EQ(bytes, 256u);
    EXPECT_EQ(word, 0xABCDu);
    EXPECT_EQ(bitmap[0], 11);
    EXPECT_EQ(bitmap[255], 11);
    size = 24;
    EXPECT_NE(FindCustomGlyph(3, 0x41, &size, &bytes, nullptr), nullptr);
    EXPECT_EQ(bytes, 128u);                                                 // half width: 8 x 16
    EXPECT_EQ(FindCustomGlyph(3, 0x42, &size, nullptr, nullptr), nullptr);  // not in the file

    // A special glyph comes from the first file whose glyph size is the one asked for.
    size = 24;
    // File 3 holds 0xFF05, but its glyph size of 16 does not match 24, so nothing is found even
    // for font type 1, which has no file of its own.
    EXPECT_EQ(FindCustomGlyph(1, 0xFF05, &size, nullptr, nullptr), nullptr);
    size = 16;
    const uint8_t* special = FindCustomGlyph(1, 0xFF05, &size, nullptr, nullptr);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special[0], 12);

    std::vector<uint8_t> out(256, 0);
    // Copies the 256-byte bitmap of font type 3. Font type 4 has no file, so the copy fails.
    EXPECT_TRUE(GetFontDataGlyph(3, 0x4881, out.data(), 256));
    EXPECT_EQ(out[100], 11);
    EXPECT_FALSE(GetFontDataGlyph(4, 0x4881, out.data(), 256));
}

TEST_F(FontDataTest, EmptyFileLoadsAndAnswersNothing) {
    FontDataFixture empty;
    Load({{"fontdata.000", BuildFontDataFile(empty)}}, 1);
    ASSERT_EQ(LoadedFontDataFiles().size(), 1u);
    int32_t size = 24;
    EXPECT_EQ(FindCustomGlyph(0, 0x41, &size, nullptr, nullptr), nullptr);
    // A miss leaves the size as it was asked.
    EXPECT_EQ(size, 24);
}

TEST_F(FontDataTest, AFileThatCannotBeReadEndsTheLoading) {
    // Dropping the last byte makes fontdata.002 unreadable. Loading stops there, so fontdata.005
    // is never reached and only fontdata.001 stays.
    std::vector<uint8_t> cut = SmallFile(16, 1);
    cut.pop_back();
    Load({{"fontdata.001", SmallFile(16, 1)},
          {"fontdata.002", cut},
          {"fontdata.005", SmallFile(8, 1)}},
         0);
    ASSERT_EQ(LoadedFontDataFiles().size(), 1u);
    EXPECT_EQ(LoadedFontDataFiles()[0].id, 1u);
}

TEST(FontDataFiles, FileCutAtAnyLengthFailsToLoad) {
    const std::vector<uint8_t> whole = SmallFile(16, 1);
    FontDataFile file;
    // The whole buffer parses into three index entries. Every shorter prefix, the empty one
    // included, must be refused.
    ASSERT_TRUE(ParseFontDataFile(whole, 7, &file));
    EXPECT_EQ(file.index.size(), 3u);
    for (size_t length = 0; length < whole.size(); ++length) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        EXPECT_FALSE(ParseFontDataFile(cut, 7, &file)) << length;
    }
}

TEST(FontDataFiles, HeadersThatDoNotDescribeTheirBitmapsAreRefused) {
    // An empty optional leaves that header field to FontDataFixture. Only the fields set here
    // differ from a good file.
    struct Case {
        uint32_t size;
        std::optional<uint32_t> full, half, count;
        bool loads;
    };
    // Worked limits: a 16-pixel full-width cell needs 16 x 16 = 256 bytes, so 255 fails. A
    // half-width cell needs 8 x 16 = 128, so 127 fails. A count of 2 loads because the third
    // record is never read.
    const Case cases[] = {
        {16, {}, {}, {}, true},          {0, 0, 0, {}, false},  // no glyph size
        {257, {}, {}, {}, false},                               // larger than any glyph
        {16, 255, {}, {}, false},         // a full-width bitmap smaller than its cell
        {16, {}, 127, {}, false},         // a half-width one too
        {16, {}, {}, 0xFFFFFFFF, false},  // more records than the file holds
        {16, {}, {}, 2, true},            // fewer: the rest is not read
    };
    for (const Case& c : cases) {
        FontDataFixture fixture;
        fixture.glyph_size = c.size;
        fixture.full_bytes = c.full;
        fixture.half_bytes = c.half;
        fixture.count = c.count;
        // The records stay 16-pixel bitmaps whatever glyph size the header claims.
        fixture.records = {FilledGlyph(0x41, 16, 1), FilledGlyph(0x4881, 16, 2),
                           FilledGlyph(0x4981, 16, 3)};
        FontDataFile file;
        EXPECT_EQ(ParseFontDataFile(BuildFontDataFile(fixture), 0, &file), c.loads) << c.size;
    }
}

}  // namespace
}  // namespace engine
