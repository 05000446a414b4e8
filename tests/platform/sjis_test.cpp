#include "platform/text/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::IsDoubleByteCode;

// ソ = 83 5C and 表 = 95 5C: their trail byte is a backslash.
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";

TEST(Sjis, IsDoubleByteCodeTakesTheHighByteAsTheByteAfter) {
    struct Case {
        uint16_t code;
        int expected;
    };
    const Case cases[] = {
        {0x4881, 1},  // lead byte 0x81
        {0x0041, 0},  // 'A'
        {0x00B1, 0},  // half-width katakana
        {0xFF05, 1},  // special glyph 5
        {0x00FF, 1},  // 0xFF counts as a lead byte
        {0x0080, 0},  // below the first lead range
        {0x009F, 1},  // last of the first lead range
        {0x00A0, 0},  // between the ranges
        {0x00DF, 0},  // last half-width katakana
        {0x00E0, 1},  // first of the second lead range
        {0xFF41, 1},  // any low byte before 0xFF
        {0xFE41, 0},  // only 0xFF marks a special glyph
        {0x815C, 0},  // a trail byte 0x5C alone is single-byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDoubleByteCode(c.code), c.expected) << std::hex << c.code;
    }
}

TEST(Sjis, SeparatorsAreOnlyFoundAtCharacterBoundaries) {
    EXPECT_EQ(platform::FindLastSeparator("a\\" + kSo), 1u);
    EXPECT_EQ(platform::FindLastSeparator(kHyo + kSo), std::string::npos);
    EXPECT_EQ(platform::FindLastSeparator("x/" + kHyo + "\\b"), 4u);
    // A lead byte at the very end has no trail: the byte is taken alone.
    EXPECT_EQ(platform::FindLastSeparator(std::string("a\\\x83")), 1u);

    const std::string path = "\\\\graph/" + kSo + "\\\\" + kHyo + "a.bmp\\";
    const std::vector<std::string_view> parts = platform::SplitPath(path);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "graph");
    EXPECT_EQ(parts[1], kSo);
    EXPECT_EQ(parts[2], kHyo + "a.bmp");
    EXPECT_TRUE(platform::SplitPath("\\/\\").empty());
}

TEST(Sjis, FoldUpperCasesWholeCharactersOnly) {
    // 83 61 (ヂ) keeps its trail byte: folding it would give 83 41 (ア).
    EXPECT_EQ(platform::FoldName("save\x83\x61.sav"), "SAVE\x83\x61.SAV");
    EXPECT_EQ(platform::FoldName(kSo + "abc"), kSo + "ABC");
    // Full-width a and z, Greek alpha, Cyrillic a, yo and ya.
    EXPECT_EQ(platform::FoldName("\x82\x81\x82\x9A\x83\xBF\x84\x70\x84\x76\x84\x91"),
              "\x82\x60\x82\x79\x83\x9F\x84\x40\x84\x46\x84\x60");

    EXPECT_TRUE(platform::NamesEqualFolded("Save001.SAV", "save001.sav"));
    EXPECT_FALSE(platform::NamesEqualFolded("\x83\x61", "\x83\x41"));
    EXPECT_LT(platform::CompareNamesFolded("abc", "ABD"), 0);
    EXPECT_EQ(platform::CompareNamesFolded("abc", "ABC"), 0);
    // Bytes order as unsigned: a two-byte name sorts after ASCII.
    EXPECT_GT(platform::CompareNamesFolded(kSo, "z"), 0);
}

TEST(Sjis, ConvertsToAndFromUtf8KeepingTheBackslash) {
    std::string utf8;
    ASSERT_TRUE(platform::Cp932ToUtf8("a\\~" + kSo + kHyo, &utf8));
    EXPECT_EQ(utf8, "a\\~\u30BD\u8868");

    std::string cp932;
    ASSERT_TRUE(platform::Utf8ToCp932(utf8, &cp932));
    EXPECT_EQ(cp932, "a\\~" + kSo + kHyo);

    // Input that does not convert: a lone lead byte, an unassigned byte, broken UTF-8, a
    // character outside the code page, and the yen sign that would become a backslash.
    EXPECT_FALSE(platform::Cp932ToUtf8("a\x83", &utf8));
    EXPECT_FALSE(platform::Cp932ToUtf8("\xA0", &utf8));
    EXPECT_FALSE(platform::Utf8ToCp932("\xC3", &cp932));
    EXPECT_FALSE(platform::Utf8ToCp932("\u00E9", &cp932));
    EXPECT_FALSE(platform::Utf8ToCp932("\u00A5", &cp932));

    ASSERT_TRUE(platform::Cp932ToUtf8("", &utf8));
    EXPECT_EQ(utf8, "");
}

TEST(Sjis, TextForOtherProgramsLeavesOutOnlyWhatDoesNotConvert) {
    struct Case {
        std::string cp932;
        std::string utf8;
    };
    const std::string kKa = "\xB6";  // half-width katakana, one byte
    const Case cases[] = {
        {"a\\" + kSo + kHyo + kKa, "a\\\u30BD\u8868\uFF76"},  // all of it converts
        {std::string("a\x05\xFF") + "b", "ab"},     // special glyph 5 after a one-byte character
        {kSo + "\x81\xFF" + kHyo, "\u30BD\u8868"},  // special glyph 0x81: not a character
        {std::string("\x80") + "a\xA0" + "b\xFD" + "c", "abc"},  // bytes the code page lacks
        {"ab" + kSo.substr(0, 1), "ab"},                         // a lead byte cut off at the end
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Cp932ToUtf8SkipUnmapped(c.cp932), c.utf8) << c.utf8;
    }
}

}  // namespace
