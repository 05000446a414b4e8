/*
 * Tests reading graphic and sound definition bodies into GraphicDef and SoundDef, and the fixed
 * byte layout that SerializeGraphicDef writes. ExpectedBytes builds the expected kGraphicDefBytes
 * image by hand at fixed offsets. Parse runs ParseGraphicDef and then SerializeGraphicDef, so
 * whole records compare byte for byte, and every field not set must stay zero. Other tests cover
 * malformed lines, list capacities, repeated keys, a serialize and deserialize round trip, and the
 * music keys of a BGM entry.
 */
#include "gamefiles/def_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/gamefiles_text_writers.h"

namespace engine {
namespace {

// The expected record bytes, built from the record's offset table rather than from the code
// under test.
struct ExpectedBytes {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kGraphicDefBytes, 0);
    void U32(size_t at, uint32_t v) {
        // Little-endian: 0x123456 becomes the bytes 56 34 12 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    }
    void F32(size_t at, float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        U32(at, b);
    }
    void Text(size_t at, const std::string& s) { std::memcpy(&bytes[at], s.data(), s.size()); }
};

std::vector<uint8_t> Parse(const std::string& body, int expect_ok = 1) {
    GraphicDef def;
    EXPECT_EQ(ParseGraphicDef(body.c_str(), &def), expect_ok) << body;
    std::vector<uint8_t> bytes(kGraphicDefBytes);
    SerializeGraphicDef(def, bytes.data());
    return bytes;
}

TEST(GraphicDefRecord, SingleKeysLandAtTheirOffsets) {
    ExpectedBytes e;
    e.U32(0, 3);          // type
    e.U32(4, 4);          // layer = character
    e.U32(8, 2);          // chain = ychain
    e.U32(12, 0xFF00FF);  // color
    e.U32(16, 1);         // mapmode
    // The word at 20 is the OR of the bits the keys set. The edge-case test shows xpos alone
    // setting 0x4 and a first scale value setting 0x10.
    e.U32(20, 0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x100 | 0x200 | 0x800 | 0x2000 | 0x80 | 0x1000);
    e.Text(100, "bg01.epa");
    e.Text(132, "th01.epa");
    e.Text(164, "walk.anm");
    e.Text(1196, "hero");
    e.U32(3284, 640);
    e.U32(3288, 480);
    e.F32(3292, 10.0f);
    e.F32(3296, -20.5f);
    e.F32(3300, 1.5f);
    e.F32(3304, 2.5f);
    e.F32(3316, 30.0f);
    e.F32(3320, 45.0f);
    e.F32(3324, 90.0f);
    e.U32(3328, 128);
    e.U32(3340, 1);
    e.U32(3348, 0x123456);
    e.U32(3352, 7);
    for (int i = 0; i < 4; ++i) e.U32(3368 + 4 * i, uint32_t(i + 1));
    // uint32_t(-i) gives 0, 0xFFFFFFFF, 0xFFFFFFFE and 0xFFFFFFFD for clip's 0, -1, -2, -3.
    for (int i = 0; i < 4; ++i) e.U32(3384 + 4 * i, uint32_t(-i));
    const std::string body =
        "type = 3\r\nlayer = character\r\nchain = ychain\r\ncolor = 0xFF00FF\r\n"
        "mapmode = 1\r\nsrc = bg01.epa\r\nthumb = th01.epa\r\nanime = walk.anm\r\n"
        "name = hero\r\nxsize = 640\r\nysize = 480\r\nxpos = 10\r\nypos = -20.5\r\n"
        "xcenter = 1.5\r\nycenter = 2.5\r\nxdegree = 30\r\nydegree = 45\r\nrotate = 90\r\n"
        "alpha = 128\r\nshow = true\r\nrgbcolor = 0x123456\r\nfuncpass = 7\r\n"
        "filepos = 1, 2, 3, 4\r\nclip = 0, -1, -2, -3\r\nREM = 5\r\nlabel = x\r\n"
        "comb = 1\r\nlcount = 9\r\n";
    EXPECT_EQ(Parse(body), e.bytes);
}

TEST(GraphicDefRecord, TheEdgeCasesOfEachListKey) {
    {
        ExpectedBytes e;
        e.U32(20, 0x4);
        e.F32(3292, 10.0f);
        EXPECT_EQ(Parse("xpos = 10"), e.bytes);
    }
    {
        ExpectedBytes e;
        e.U32(20, 0x10);
        e.F32(3308, 1.5f);
        EXPECT_EQ(Parse("scale = 1.5"), e.bytes);
        // A second scale value adds 0x400 and fills 3312.
        e.U32(20, 0x410);
        e.F32(3312, 2.0f);
        EXPECT_EQ(Parse("scale = 1.5, 2"), e.bytes);
    }
    {
        ExpectedBytes e;  // children: a name, then its value or 0
        e.Text(196, "eye");
        e.Text(228, "mouth");
        // Child names sit 32 bytes apart from 196. Only mouth's value, 3, appears, at 32, and the
        // count 2 is at 3332.
        e.U32(32, 3);
        e.U32(3332, 2);
        EXPECT_EQ(Parse("child = eye\r\nchild = mouth, 3"), e.bytes);
    }
    {
        ExpectedBytes e;  // blend: name, count, values; the next line is its own key
        e.Text(516, "glow");
        e.U32(548, 2);
        e.U32(552, 1);
        e.U32(556, 5);
        e.U32(3336, 1);
        e.U32(12, 5);
        // l_add is 5, as in the parser test, and the count 2 precedes the values. color on the
        // next line still lands at 12.
        EXPECT_EQ(Parse("blend = glow, 1, l_add\r\ncolor = 5"), e.bytes);
    }
    {
        ExpectedBytes e;  // vertex: line order x, y, w per corner; stored x, y pairs then w
        // Corners (1,2,3), (4,5,6), (7,8,9) and (10,11,12): the x, y pairs are stored first, then
        // the four w values.
        const uint32_t stored[12] = {1, 2, 4, 5, 7, 8, 10, 11, 3, 6, 9, 12};
        for (int i = 0; i < 12; ++i) e.U32(1236 + 4 * i, stored[i]);
        e.U32(1228, 2);
        e.U32(3344, 1);
        EXPECT_EQ(Parse("vertex = 1,2,3,4,5,6,7,8,9,10,11,12"), e.bytes);
    }
    {
        ExpectedBytes e;  // polygon mask: a value, then complete pairs only
        e.U32(1228, 1);
        e.U32(1232, 1);
        e.U32(1236, 10);
        e.U32(1240, 20);
        e.U32(3344, 1);
        // The 1 is the mask value, at 1232. (10, 20) is kept as one pair, and the unpaired 30 is
        // dropped.
        EXPECT_EQ(Parse("polygonmask = 1, 10, 20, 30"), e.bytes);
    }
    {
        ExpectedBytes e;  // raster: the flag only with all three values
        e.F32(3356, 0.5f);
        e.F32(3360, 2.0f);
        // Two values are stored without the flag. The third value fills 3364 and sets 0x4000.
        EXPECT_EQ(Parse("raster = 0.5, 2"), e.bytes);
        e.U32(3364, 3);
        e.U32(20, 0x4000);
        EXPECT_EQ(Parse("raster = 0.5, 2, 3"), e.bytes);
    }
}

TEST(GraphicDefRecord, MalformedTakenLinesFailTheReader) {
    // Each line is a taken key with no '=', a word that is no number, or a list the reader
    // rejects.
    const char* failing[] = {
        "child = eye, x", "filepos = 0, 0, 64", "xpos 10",    "alpha = abc",
        "scale = 1, x",   "vertex = 1,2,3",     "raster = q", "clip = 1,2,3,zz",
    };
    GraphicDef def;
    for (const char* body : failing) EXPECT_EQ(ParseGraphicDef(body, &def), 0) << body;
    EXPECT_EQ(ParseGraphicDef("xpos = 1\r\nalpha = abc\r\nypos = 2", &def), 0);
    EXPECT_EQ(def.fXPos, 1.0f);  // what came before the bad line stays
    EXPECT_EQ(def.fYPos, 0.0f);
    // A null record fails.
    EXPECT_EQ(ParseGraphicDef("xpos = 1", nullptr), 0);
    // Words that are no keyword, and comments, never fail.
    EXPECT_EQ(ParseGraphicDef("hello world\r\n// xpos\r\n; note\r\n", &def), 1);
}

TEST(GraphicDefRecord, ListsStopAtTheirCapacity) {
    std::string body;
    for (int i = 0; i < 12; ++i)
        body += "child = c" + std::to_string(i) + ", " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 12; ++i) body += "blend = b" + std::to_string(i) + ", 1,2,3,4,5,6,7,8\r\n";
    GraphicDef def;
    ASSERT_EQ(ParseGraphicDef(body.c_str(), &def), 1);
    // Children and blends stop at 10 entries, and a blend keeps 7 of its 8 values.
    EXPECT_EQ(def.iChildCount, 10);
    EXPECT_STREQ(def.aszChildName[9], "c9");
    EXPECT_EQ(def.iBlendCount, 10);
    EXPECT_EQ(def.aBlend[9].iCount, 7);
    EXPECT_EQ(def.aBlend[9].aiValue[6], 7);

    // Far more points and vertices than the area holds, and overlong words.
    std::string points = "polygonmask = 1";
    for (int i = 0; i < 600; ++i) points += ", " + std::to_string(i);
    std::string many = points + "\r\n";
    for (int i = 0; i < 50; ++i) many += "vertex = 1,2,3,4,5,6,7,8,9,10,11,12\r\n";
    many += "src = " + std::string(200, 's') + "\r\n";
    ASSERT_EQ(ParseGraphicDef(many.c_str(), &def), 1);
    EXPECT_EQ(def.iPointMode, kPointsPolygonMask);  // no vertex record fits after 256 points
    // 256 points are kept from the 600 given.
    EXPECT_EQ(def.iPointCount, 256);
    // A 200-character src is cut to 31 characters plus the NUL.
    EXPECT_EQ(std::strlen(def.szSrc), 31u);

    std::string vertices;
    for (int i = 0; i < 50; ++i)
        vertices += "vertex = 1,2,3,4,5,6,7,8,9,10,11," + std::to_string(i) + "\r\n";
    ASSERT_EQ(ParseGraphicDef(vertices.c_str(), &def), 1);
    // Each vertex line adds 12 values. 42 fit, and the last one's twelfth value is its index 41,
    // at 41*12+11.
    EXPECT_EQ(def.iPointCount, 42);
    EXPECT_EQ(def.aiPointArea[41 * 12 + 11], 41);
}

TEST(GraphicDefRecord, RepeatedKeysOverwriteAndPolygonMaskRestarts) {
    GraphicDef def;
    ASSERT_EQ(ParseGraphicDef("zdegree = 90\r\nrotate = 45\r\npolygonmask = 1, 1, 2, 3, 4\r\n"
                              "polygonmask = 2, 9, 9\r\n",
                              &def),
              1);
    // zdegree and rotate fill the same field, and the later line wins.
    EXPECT_EQ(def.fZDegree, 45.0f);
    EXPECT_EQ(def.iPolygonMask, 2);
    // The second polygonmask replaces the first: mask 2 and one pair (9, 9).
    EXPECT_EQ(def.iPointCount, 1);
    EXPECT_EQ(def.aiPointArea[0], 9);
}

TEST(GraphicDefRecord, SerializedBytesReadBackIntoTheSameRecord) {
    GraphicDef def;
    ASSERT_EQ(ParseGraphicDef("type = 2\r\nblend = p, 1\r\nraster = 1.5, 2, 3\r\nname = n", &def),
              1);
    std::strcpy(def.szStoreName, "store");
    uint8_t bytes[kGraphicDefBytes];
    SerializeGraphicDef(def, bytes);
    GraphicDef back;
    DeserializeGraphicDef(bytes, &back);
    // The round trip restores every byte of the record, szStoreName included.
    EXPECT_EQ(std::memcmp(&def, &back, sizeof def), 0);
}

TEST(SoundDefRecord, ReadsTheMusicKeys) {
    testsupport::BgmIniEntry entry;
    entry.name = "bgm01";
    entry.src = "bgm01.ogg";
    entry.lcount = 2;
    entry.start = 100;
    entry.loop = 2000;
    entry.end = 3000;
    entry.is_ogg = true;
    entry.ogg_intro_src = "in.ogg";
    entry.ogg_loop_src = "loop.ogg";
    entry.ogg_outro_src = "out.ogg";
    std::string text = testsupport::BgmIniText({entry});
    SoundDef def;
    // type and a non-numeric xpos are not sound keys, so they neither fail nor change the record.
    ASSERT_EQ(ParseSoundDef((text + "type = 5\r\nxpos = abc\r\n").c_str(), &def), 1);
    EXPECT_STREQ(def.src, "bgm01.ogg");
    EXPECT_EQ(def.lcount, 2);
    EXPECT_EQ(def.start, 100);
    EXPECT_EQ(def.loop, 2000);
    EXPECT_EQ(def.end, 3000);
    EXPECT_EQ(def.is_ogg, 1);
    EXPECT_STREQ(def.ogg_intro_src, "in.ogg");
    EXPECT_STREQ(def.ogg_loop_src, "loop.ogg");
    EXPECT_STREQ(def.ogg_outro_src, "out.ogg");

    ASSERT_EQ(ParseSoundDef("is_ogg = 2", &def), 1);
    // Any nonzero is_ogg is stored as 1.
    EXPECT_EQ(def.is_ogg, 1);
    // A non-number or a missing '=' on a sound key fails, as in the graphic reader.
    EXPECT_EQ(ParseSoundDef("lcount = abc", &def), 0);
    EXPECT_EQ(ParseSoundDef("src bgm.ogg", &def), 0);
}

}  // namespace
}  // namespace engine
