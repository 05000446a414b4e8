/*
 * Tests the graphic definition table: LoadGraphicDefinitions compiles graphic.def into graphic.bin
 * in the program folder, FindGraphicDef looks names up and falls back to single definition files
 * in graph, and LoadGraphicBin reads a stored table back. Each test writes into its own image
 * store folder, and the fixture frees the table afterwards so no test sees another's definitions.
 */
#include "graphics/graphic_defs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/image_cache.h"
#include "support/gamefiles_text_writers.h"
#include "support/image_store_folder.h"
#include "support/numbered_names.h"

namespace {

using namespace engine;
using testsupport::DefSection;
using Bytes = std::vector<uint8_t>;

// Little-endian 32-bit read starting at byte at.
uint32_t U32At(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Reads the NUL-terminated string field that starts at byte at.
std::string FieldAt(const Bytes& b, size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]));
}

class GraphicDefs : public ::testing::Test {
protected:
    // Writes the sections as graphic.def, compiles them and returns the graphic.bin bytes the
    // compile wrote.
    Bytes Compile(const std::vector<DefSection>& sections) {
        folder_.WriteProgramFile("graphic.def", testsupport::GraphicDefText(sections));
        LoadGraphicDefinitions();
        return testsupport::ReadHostFile(folder_.ProgramFolder() / "graphic.bin");
    }
    void TearDown() override { FreeGraphicDefs(); }
    testsupport::ImageStoreFolder folder_;
};

TEST_F(GraphicDefs, CompilesSectionsIntoIdenticalGraphicBin) {
    const std::vector<DefSection> sections = {
        {"bg01", {"src = bg01.epa", "type = 5", "xpos = 400"}},
        {"broken", {"src = x.epa", "xpos = not-a-number"}},
        {"chara", {"src = chara_a.epa", "src = b.epa", "blend = face.epa, 0, 120, 40"}},
    };
    Bytes first = Compile(sections);
    // A 16-byte header, 12 bytes of magic and a 32-bit count, then one 3400-byte record for each
    // of the two well-formed sections.
    ASSERT_EQ(first.size(), 16u + 2u * 3400u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 12), "MVGraphicDef");
    EXPECT_EQ(U32At(first, 12), 2u);
    // Section names at byte 68 of each record; the malformed section is left out.
    EXPECT_EQ(FieldAt(first, 16 + 68), "bg01");
    // The source file name sits at byte 100 of the record.
    EXPECT_EQ(FieldAt(first, 16 + 100), "bg01.epa");
    EXPECT_EQ(FieldAt(first, 16 + 3400 + 68), "chara");
    // A later value replaces an earlier one completely, leaving no tail of the longer one.
    EXPECT_EQ(std::memcmp(&first[16 + 3400 + 100], "b.epa\0\0\0\0\0\0\0", 12), 0);
    EXPECT_EQ(g_nGraphicDefs, 2u);
    // The table starts with room for 1024 records.
    EXPECT_EQ(g_nGraphicDefCapacity, 1024u);

    Bytes second = Compile(sections);
    // Compiling the same sections again must write the same bytes.
    EXPECT_EQ(first, second);
}

TEST_F(GraphicDefs, LargeDefinitionFilesGrowTheTable) {
    std::vector<DefSection> sections;
    for (int i = 0; i < 1500; ++i)
        sections.push_back({testsupport::NumberedName("s", i), {"type = 1"}});
    Bytes bin = Compile(sections);
    // 16 + 1500 x 3400 bytes; 1500 records overflow the first 1024 slots and the capacity becomes
    // 2048.
    EXPECT_EQ(bin.size(), 5100016u);
    EXPECT_EQ(g_nGraphicDefs, 1500u);
    EXPECT_EQ(g_nGraphicDefCapacity, 2048u);
    // Lookups ignore case: S1499 finds the section stored as s1499.
    const GraphicDef* def = FindGraphicDef("S1499");
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->szStoreName, "s1499");
}

TEST_F(GraphicDefs, LookupFallsBackToDefinitionFiles) {
    Compile({{"bg01", {"type = 3"}}});
    const GraphicDef* def = FindGraphicDef("Bg01");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->iType, 3);
    EXPECT_EQ(FindGraphicDef("nothing"), nullptr);

    folder_.WriteProgramFile("graph/one.def", "type = 11\r\n");
    folder_.WriteProgramFile("graph/two.def", "type = 22\r\n");
    def = FindGraphicDef("one");
    // A name missing from the table is read from graph/<name>.def into the single spare
    // definition, which has no store name; the next such lookup overwrites it, as the check after
    // two shows.
    ASSERT_EQ(def, &g_SpareGraphicDef);
    EXPECT_EQ(def->iType, 11);
    EXPECT_EQ(def->szStoreName[0], '\0');
    EXPECT_EQ(FindGraphicDef("two")->iType, 22);
    EXPECT_EQ(g_SpareGraphicDef.iType, 22);
    folder_.WriteProgramFile("secret.def", "type = 33\r\n");
    // A name that climbs out of graph is refused even though the file exists.
    EXPECT_EQ(FindGraphicDef("..\\secret"), nullptr);
}

TEST_F(GraphicDefs, LoadingGraphicBinChecksItsLength) {
    Bytes bin = Compile({{"a", {"type = 1"}}, {"b", {"type = 2"}}, {"c", {"type = 3"}}});
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t count, capacity;
    };
    Bytes bad_magic = bin;
    bad_magic[0] = 'X';
    // Header only, with the count set to zero.
    Bytes empty(bin.begin(), bin.begin() + 16);
    empty[12] = 0;
    Bytes huge_count = bin;
    // Sets the top byte of the little-endian count, far beyond the three records present.
    huge_count[15] = 0xFF;
    const Case cases[] = {
        {"bad magic still loads", bad_magic, 3, 1024},
        {"count 0", empty, 0, 0},
        {"shorter than its count: whole records only", Bytes(bin.begin(), bin.end() - 1), 2, 1024},
        {"huge count", huge_count, 3, 1024},
        {"no header", Bytes(bin.begin(), bin.begin() + 10), 0, 0},
    };
    // Every case returns 1; the count is cut to the whole records present, and a table with no
    // records or no header gets capacity 0.
    for (const Case& c : cases) {
        EXPECT_EQ(LoadGraphicBin(c.bytes.data(), c.bytes.size()), 1) << c.what;
        EXPECT_EQ(g_nGraphicDefs, c.count) << c.what;
        EXPECT_EQ(g_nGraphicDefCapacity, c.capacity) << c.what;
    }
}

TEST_F(GraphicDefs, WithoutGraphicDefTheStoredGraphicBinIsUsed) {
    Bytes bin = Compile({{"kept", {"type = 7"}}});
    std::filesystem::remove(folder_.ProgramFolder() / "graphic.def");
    FreeGraphicDefs();
    InitGraphicBase();  // the image store's start loads the definitions
    // Without graphic.def the stored graphic.bin is loaded and left unchanged on disk.
    EXPECT_EQ(testsupport::ReadHostFile(folder_.ProgramFolder() / "graphic.bin"), bin);
    ASSERT_NE(FindGraphicDef("kept"), nullptr);
    EXPECT_EQ(FindGraphicDef("kept")->iType, 7);
}

}  // namespace
