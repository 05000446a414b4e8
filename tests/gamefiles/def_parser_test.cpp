/*
 * Tests the text helpers that read definition files: keyword lookup, integer and float parsing
 * with named constants, token copying, line scanners, archive lists and section extraction. Every
 * test calls the functions directly on literal text. Several cases pin down behaviour at buffer
 * limits, on two-byte characters whose trail byte is a bracket, and at the very end of the text.
 */
#include "gamefiles/def_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(DefParser, KeywordIsTheFirstTableEntryThatBeginsTheWord) {
    struct Case {
        const char* token;
        int index;
    };
    // A keyword matches when it begins the token, so "scale2", "filename" and "colorful" resolve
    // to their keywords. Upper-case tokens, the empty token and "sc", which scale does not begin,
    // give 0. "funcpass" and "functionpass" stay apart because neither begins the other.
    const Case cases[] = {
        {"src", kKeySrc},
        {"scale2", kKeyScale},
        {"filename", kKeyFile},
        {"endpoint", kKeyEnd},
        {"funcpass", kKeyFuncpass},
        {"functionpass", kKeyFunctionpass},
        {"REM", 0},
        {"FILE", 0},
        {"", 0},
        {"sc", 0},
        {"colorful", kKeyColor},
        {"ogg_loop_src", kKeyOggLoopSrc},
    };
    for (const Case& c : cases) EXPECT_EQ(GetKeywordIndex(c.token), c.index) << c.token;
}

TEST(DefParser, IntegersInEveryNotation) {
    struct Case {
        const char* text;
        int ok;
        int32_t value;
    };
    // Named constants match in any case and must fill the word: "backgroundx" fails, while
    // "button2" gives 22. "4294967297" is 2^32 + 1 and wraps to 1. "0b1" stops at the 'b' and
    // gives 0. "12abc" keeps the leading 12.
    const Case cases[] = {
        {"0x1F", 1, 31},
        {"-0x10", 1, -16},
        {"- 5", 1, -5},
        {"b101", 1, 5},
        {"0b1", 1, 0},
        {"b101,3", 0, 0},
        {"Background", 1, 1},
        {"BACKGROUND", 1, 1},
        {"background", 1, 1},
        {"backgroundx", 0, 0},
        {"button2", 1, 22},
        {"button", 1, 20},
        {"b_back", 1, 8},
        {"l_add,", 1, 5},
        {"-", 0, 0},
        {"4294967297", 1, 1},
        {"-2147483648", 1, INT32_MIN},
        {"xychain ", 1, 3},
        {"", 0, 0},
        {"12abc", 1, 12},
    };
    for (const Case& c : cases) {
        // The seed lets the failure branch check that out was not written.
        uint32_t out = 0xDEADBEEF;
        EXPECT_EQ(ParseIntValue(c.text, &out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(int32_t(out), c.value) << c.text;
        } else {
            EXPECT_EQ(out, 0xDEADBEEFu) << c.text;  // untouched on failure
        }
    }
}

TEST(DefParser, FloatsAreAccumulatedInSinglePrecision) {
    struct Case {
        const char* text;
        int ok;
        float value;
    };
    // No exponent is read, so "1e3" stops at 'e' and gives 1. "0x10" is hex, "normal" is a named
    // 5, and a lone "." gives 0.
    const Case cases[] = {
        {"12.25", 1, 12.25f}, {"-.5", 1, -0.5f},   {"0x10", 1, 16.0f}, {"abc", 0, 0.0f},
        {"1e3", 1, 1.0f},     {"normal", 1, 5.0f}, {".", 1, 0.0f},
    };
    for (const Case& c : cases) {
        float out = -99.0f;
        EXPECT_EQ(ParseFloatValue(c.text, &out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
    // Digit by digit in single precision, not the nearest float of the decimal text.
    float pi = 0;
    ASSERT_EQ(ParseFloatValue("3.14159", &pi), 1);
    uint32_t bits;
    std::memcpy(&bits, &pi, 4);
    EXPECT_EQ(bits, 0x40490FCEu);
}

TEST(DefParser, CopyTokenDropsQuotesButStillStopsAtDelimiters) {
    char out[32] = {};
    // Quotes are dropped but the blank still ends the word. The calls here return 0 in this case
    // and 1 when the word ends otherwise or is cut.
    EXPECT_EQ(CopyToken(out, sizeof out, "  \"a b\""), 0);  // the blank ends the word
    EXPECT_STREQ(out, "a");
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(CopyToken(out, sizeof out, "\"bg01\".epa,3"), 1);
    EXPECT_STREQ(out, "bg01.epa");

    // A word longer than its field is cut; nothing is written past the field.
    char small[8 + 4];
    std::memset(small, 0, sizeof small);
    // Four 'Z' canary bytes past the 8-byte field catch any write beyond it. The 500 x's leave
    // seven characters and a NUL.
    std::memset(small + 8, 'Z', 4);
    EXPECT_EQ(CopyToken(small, 8, std::string(500, 'x').c_str()), 1);
    EXPECT_EQ(std::string(small, 7), "xxxxxxx");
    EXPECT_EQ(small[7], '\0');
    EXPECT_EQ(std::string(small + 8, 4), "ZZZZ");
}

TEST(DefParser, LineScannersHandleEveryLineEnd) {
    const char* text = "ab = c\r\nnext";
    // The line end is the '\r' at offset 6, and the next line starts after "\r\n" at offset 8.
    // FindCharOnLine returns the line end, not null, when the line has no ','. From offset 4 the
    // '=' is behind the scan, so FindEqualsOnLine gives null.
    EXPECT_EQ(FindLineEnd(text), text + 6);
    EXPECT_EQ(FindEqualsOnLine(text), text + 3);
    EXPECT_EQ(FindEqualsOnLine(text + 4), nullptr);
    EXPECT_EQ(FindCharOnLine(text, ','), text + 6);
    EXPECT_EQ(FindNextLine(text), text + 8);
    EXPECT_EQ(FindNextLine("no end"), nullptr);
    const char* words = "ab,c d";
    // FindTokenEnd stops only at the blank (offset 4). FindTokenEndComma also stops at the ','
    // (offset 2).
    EXPECT_EQ(FindTokenEnd(words), words + 4);
    EXPECT_EQ(FindTokenEndComma(words), words + 2);
    EXPECT_EQ(SkipBlanks(nullptr), nullptr);
}

std::vector<std::string> ArchiveList(const char* text, int* ok) {
    std::vector<std::string> names;
    *ok = ParseArchiveList(text, &names);
    return names;
}

TEST(DefParser, ArchiveListTakesOnlyFileLines) {
    int ok = 0;
    // Only lines whose keyword resolves to kKeyFile count. "filepos" resolves to its own keyword,
    // and upper-case "FILE" to none.
    auto names =
        ArchiveList("file = a.dat\r\nfilepos = 2\r\nFILE = b.dat\r\nfile = c.dat\r\n", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "c.dat"}));

    names = ArchiveList("file = a.dat\r\nfile c.dat\r\n", &ok);  // no '=': nothing at all
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(names.empty());

    // Comment lines are skipped. After "file =" the value is taken from the next, indented line,
    // giving e.dat.
    names = ArchiveList("// archives\r\nfilename = d.dat\r\n; x\r\nfile =\r\n  e.dat", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"d.dat", "e.dat"}));
}

std::string Section(const char* text, const char* name, int* ok) {
    char out[kSectionBodySize] = {};
    *ok = FindSection(text, name, out, sizeof out);
    return out;
}

TEST(DefParser, FindSectionMatchesNamesWithoutRegardToCase) {
    int ok = 0;
    // The body runs from after ']' to the next header or the end, with its line ends and its "//"
    // text kept.
    EXPECT_EQ(Section("[one]\r\na=1\r\n[Two]\r\nb=2 // kept\r\n", "TWO", &ok),
              "\r\nb=2 // kept\r\n");
    EXPECT_EQ(ok, 1);
    Section("[one]a=1", "two", &ok);
    EXPECT_EQ(ok, 0);
    // A header right after a header that does not match is passed over.
    Section("[a][b]x", "b", &ok);
    EXPECT_EQ(ok, 0);
    // The text ends inside a header, or right after a header that does not match.
    Section("[a]x[b", "b", &ok);
    EXPECT_EQ(ok, 0);
    Section("[a]", "b", &ok);
    EXPECT_EQ(ok, 0);
}

TEST(DefParser, SectionNamesKeepTwoByteCharactersWhoseTrailIsABracket) {
    // 0x81 0x5D is a two-byte character whose second byte is ']'; 0x83 0x5B ends in '['.
    const char text[] =
        "[x\x81\x5D"
        "y]\r\nsrc = \x83\x5B.ogg\r\n[z]\r\n";
    int ok = 0;
    // The ']' trail byte does not end the name, and the '[' trail byte in the body does not start
    // a header.
    EXPECT_EQ(Section(text, "x\x81\x5Dy", &ok), "\r\nsrc = \x83\x5B.ogg\r\n");
    EXPECT_EQ(ok, 1);

    char name[kSectionNameSize];
    char body[kSectionBodySize];
    const char* next = NextSection(text, name, body);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(name, "x\x81\x5Dy");
    EXPECT_STREQ(body, "\r\nsrc = \x83\x5B.ogg\r\n");
}

TEST(DefParser, LeadByteAtTheEndOfTheTextIsNotSteppedOver) {
    // Followed by a canary: a scanner that steps over the NUL would find the section.
    const char text[] = "\x83\0[x]y";
    int ok = 0;
    Section(text, "x", &ok);
    EXPECT_EQ(ok, 0);
    char name[kSectionNameSize], body[kSectionBodySize];
    EXPECT_EQ(NextSection(text, name, body), nullptr);
}

// Text before the first header is skipped. "//" and ";" comments are removed up to the line end,
// while the blank before them and the "\r\n" stay.
TEST(DefParser, NextSectionRemovesCommentsOfGraphicDef) {
    const char* text = "// head\r\n[bg]\r\nsrc = a/b.epa ; file\r\nxpos = 1 // left\r\n[cg]\r\n";
    char name[kSectionNameSize], body[kSectionBodySize];
    const char* next = NextSection(text, name, body);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(name, "bg");
    EXPECT_STREQ(body, "\r\nsrc = a/b.epa \r\nxpos = 1 \r\n");
    next = NextSection(next, name, body);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(name, "cg");
    // With no header left, NextSection returns null.
    EXPECT_EQ(NextSection(next, name, body), nullptr);
}

TEST(DefParser, LongNamesAndBodiesAreCutToTheirBuffers) {
    std::string text = "[" + std::string(300, 'n') + "]" + std::string(3000, 'b') + "[next]z";
    char name[kSectionNameSize], body[kSectionBodySize];
    const char* next = NextSection(text.c_str(), name, body);
    ASSERT_NE(next, nullptr);
    // Each is cut one short of its buffer to leave room for the terminator.
    EXPECT_EQ(std::strlen(name), 127u);
    EXPECT_EQ(std::strlen(body), 1023u);
    next = NextSection(next, name, body);  // the rest of the long body is skipped
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(name, "next");
    EXPECT_STREQ(body, "z");

    char out[16] = {};
    // A 127-character name still finds the 300-character header. The 16-byte buffer takes 15 body
    // bytes.
    int ok = FindSection(text.c_str(), std::string(127, 'n').c_str(), out, sizeof out);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(std::string(out), std::string(15, 'b'));
}

}  // namespace
}  // namespace engine
