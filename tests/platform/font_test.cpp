/*
 * Tests the font layer: fonts are built from a LogFont description, selected into memory contexts,
 * and read back as text metrics and as 8-bit gray glyph images, alongside the CP932-to-Unicode
 * table. The Fonts tests run under ScopedFakeFonts, whose fake provider gives fixed metrics and
 * pixels, so exact sizes and byte values can be checked. The SystemFonts tests use the provider in
 * place without a fake and only check bounds, family names and the single notice printed when no
 * Japanese font is found. Each test deletes the fonts and contexts it made.
 */
#include "platform/font/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/font/cp932_table.h"
#include "platform/font/fake_font_provider.h"
#include "platform/os/notice.h"
#include "support/temp_folders.h"

namespace platform {
namespace {

// Builds a Shift-JIS font description from a height, a CP932 face name and a weight, which
// defaults to the regular 400.
LogFont Describe(int32_t height, const char* face_cp932, int32_t weight = 400) {
    LogFont font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = kShiftJisCharSet;
    // The copy is bounded to one less than the array, so the last byte of lfFaceName is never
    // written and a longer face is cut short.
    std::strncpy(font.lfFaceName, face_cp932, sizeof(font.lfFaceName) - 1);
    return font;
}

// "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝" in Shift-JIS.
const char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
const char kPGothic[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
const char kMincho[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
const char kPMincho[] = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";

// A selected font outlives its DeleteFont: the context keeps its metrics until another font
// replaces it, while the handle itself is already gone.
TEST(Fonts, AFontDeletedWhileSelectedKeepsDrawingUntilReplaced) {
    ScopedFakeFonts fakes;
    FontDC* dc = CreateMemoryDC();
    const FontHandle big = CreateFontIndirect(Describe(40, kGothic));
    const FontHandle small = CreateFontIndirect(Describe(12, kGothic));
    ASSERT_NE(big, 0u);
    ASSERT_NE(small, 0u);
    EXPECT_EQ(SelectFont(dc, big), 0u);  // the default font was selected before
    // The first delete succeeds; the second fails because the handle is no longer known.
    EXPECT_TRUE(DeleteFont(big));
    EXPECT_FALSE(DeleteFont(big));
    TextMetrics metrics;
    // Still 40 pixels high, because the context goes on using the deleted font.
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 40);
    // The deleted font is unknown: selecting it changes nothing, and it is not handed back.
    EXPECT_EQ(SelectFont(dc, big), 0u);
    EXPECT_EQ(SelectFont(dc, small), 0u);
    // The previous selection is now small itself, so that is what is returned.
    EXPECT_EQ(SelectFont(dc, small), small);
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 12);
    EXPECT_EQ(SelectFont(nullptr, small), 0u);
    DeleteFont(small);
    DeleteMemoryDC(dc);
    // Both counts at zero show that the deleted big font was freed once it was no longer selected.
    EXPECT_EQ(LiveFontCount(), 0u);
    EXPECT_EQ(LiveFontDCCount(), 0u);
}

// With no font selected, the metrics come from the default font: 16 pixels high with an ascent of
// 14.
TEST(Fonts, AFreshContextDrawsWithTheDefaultSixteenPixelFont) {
    ScopedFakeFonts fakes;
    FontDC* dc = CreateMemoryDC();
    TextMetrics metrics;
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmAscent, 14);
    DeleteMemoryDC(dc);
}

// Passing a zero size with a null buffer returns the bytes needed; a second call with at least
// that many fills the image.
TEST(Fonts, GrayImageIsAskedForItsSizeThenFetched) {
    ScopedFakeFonts fakes;
    FontDC* dc = CreateMemoryDC();
    const FontHandle font = CreateFontIndirect(Describe(8, kGothic));
    SelectFont(dc, font);
    GlyphMetrics metrics;
    // あ (82 A0): a 6 x 6 box, rows of 8 bytes.
    ASSERT_EQ(GetGlyphGray8(dc, 0x82A0, &metrics, 0, nullptr), 48);
    EXPECT_EQ(metrics.gmBlackBoxX, 6u);
    EXPECT_EQ(metrics.gmBlackBoxY, 6u);
    EXPECT_EQ(metrics.gmptGlyphOriginX, 1);
    EXPECT_EQ(metrics.gmptGlyphOriginY, 6);  // ascent 7 - 1
    std::vector<uint8_t> small(47);
    // One byte short of the 48 needed fails with -1 and writes nothing usable.
    EXPECT_EQ(GetGlyphGray8(dc, 0x82A0, &metrics, 47, small.data()), -1);
    // The buffer is pre-filled with 0xEE so the check below shows that the padding bytes are
    // written as 0 rather than left alone.
    std::vector<uint8_t> gray(48, 0xEE);
    ASSERT_EQ(GetGlyphGray8(dc, 0x82A0, &metrics, 48, gray.data()), 48);
    // Six gray bytes of ink followed by two zero padding bytes per row; the fake's first row is at
    // 16 and its second at 64.
    const std::vector<uint8_t> first_rows = {16, 16, 16, 16, 16, 16, 0, 0,
                                             64, 64, 64, 64, 64, 64, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(gray.begin(), gray.begin() + 16), first_rows);
    // Spaces, undefined characters and a null context.
    EXPECT_EQ(GetGlyphGray8(dc, 0x8140, &metrics, 0, nullptr), 0);
    EXPECT_EQ(GetGlyphGray8(dc, 0x20, &metrics, 0, nullptr), 0);
    EXPECT_EQ(GetGlyphGray8(dc, 0x05FF, &metrics, 0, nullptr), 0);
    EXPECT_EQ(GetGlyphGray8(nullptr, 0x82A0, &metrics, 0, nullptr), -1);
    DeleteFont(font);
    DeleteMemoryDC(dc);
}

// Single bytes, the half-width kana range and double-byte codes map to their code page 932
// characters; unassigned lead bytes and codes above the double-byte range map to 0.
TEST(Fonts, CodePageTableGivesTheCodePage932Characters) {
    struct Case {
        uint32_t character;
        char32_t unicode;
    };
    const Case cases[] = {
        {0x41, U'A'},        {0xB1, U'\uFF71'},   {0x5C, U'\\'},       {0x8148, U'\uFF1F'},
        {0x815C, U'\u2015'}, {0x8160, U'\uFF5E'}, {0x817C, U'\uFF0D'}, {0x82A0, U'\u3042'},
        {0x8740, U'\u2460'}, {0xFA40, U'\u2170'}, {0x80, 0},           {0xA0, 0},
        {0xFD, 0},           {0x05FF, 0},         {0x10000, 0},
    };
    for (const Case& c : cases) {
        // The code is printed in hex on failure, matching the way the table lists it.
        EXPECT_EQ(UnicodeOfCp932(c.character), c.unicode) << std::hex << c.character;
    }
}

// The real fonts: the four face names find the IPA families, and a known glyph has the box and
// metrics FreeType gives it (a smoke test: exact pixels are only tested on the fake provider).
TEST(SystemFonts, IpaFontsStandInForTheFourFaceNames) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {{kGothic, "IPAGothic"},
                          {kPGothic, "IPAPGothic"},
                          {kMincho, "IPAMincho"},
                          {kPMincho, "IPAPMincho"}};
    // Each face gets its own font and context, so a family left over from an earlier case cannot
    // be reported.
    for (const Case& c : cases) {
        const FontHandle font = CreateFontIndirect(Describe(28, c.face));
        ASSERT_NE(font, 0u);
        FontDC* dc = CreateMemoryDC();
        SelectFont(dc, font);
        EXPECT_EQ(GetFontFamily(dc), c.family);
        DeleteMemoryDC(dc);
        DeleteFont(font);
    }
}

// Smoke test on a real font: a 28-pixel Gothic font has ascent 25, and the box of a dense
// ideograph must lie within the cell.
TEST(SystemFonts, KnownGlyphHasItsBoxInsideTheCell) {
    const FontHandle font = CreateFontIndirect(Describe(28, kGothic));
    FontDC* dc = CreateMemoryDC();
    SelectFont(dc, font);
    TextMetrics text;
    ASSERT_TRUE(GetTextMetrics(dc, &text));
    EXPECT_EQ(text.tmHeight, 28);
    EXPECT_EQ(text.tmAscent, 25);
    // 漢 (8ABF) fills nearly the whole 28-pixel cell.
    GlyphMetrics glyph;
    const int32_t size = GetGlyphGray8(dc, 0x8ABF, &glyph, 0, nullptr);
    ASSERT_GT(size, 0);
    // The real provider pads rows the same way as the fake does, so the size is GrayRowBytes of
    // the box width times the box height.
    EXPECT_EQ(uint32_t(size), GrayRowBytes(glyph.gmBlackBoxX) * glyph.gmBlackBoxY);
    EXPECT_GE(glyph.gmBlackBoxX, 22u);
    EXPECT_LE(glyph.gmBlackBoxX, 28u);
    EXPECT_GE(glyph.gmBlackBoxY, 22u);
    EXPECT_LE(glyph.gmBlackBoxY, 28u);
    EXPECT_GE(glyph.gmptGlyphOriginX, 0);
    EXPECT_LE(glyph.gmptGlyphOriginX + int32_t(glyph.gmBlackBoxX), 28);
    // The rows from the top of the cell down to the box are the ascent minus the glyph origin's Y;
    // for example, ascent 25 with origin 24 gives top 1, and a 26-row box then ends at row 27,
    // inside the 28-row cell.
    const int32_t top = text.tmAscent - glyph.gmptGlyphOriginY;
    EXPECT_GE(top, 0);
    EXPECT_LE(top + int32_t(glyph.gmBlackBoxY), 28);
    std::vector<uint8_t> gray(size);
    ASSERT_EQ(GetGlyphGray8(dc, 0x8ABF, &glyph, size, gray.data()), size);
    uint8_t darkest = 0;
    for (uint8_t v : gray) darkest = std::max(darkest, v);
    // Fully covered pixels read 64, the same top value the fake uses.
    EXPECT_EQ(darkest, 64);
    // The full-width space has no ink; the bold face is wider than the regular one.
    EXPECT_EQ(GetGlyphGray8(dc, 0x8140, &glyph, 0, nullptr), 0);
    const FontHandle bold = CreateFontIndirect(Describe(28, kGothic, 700));
    GlyphMetrics regular_i, bold_i;
    // The regular 'I' is measured before the bold font is selected; the bold one is measured
    // afterwards.
    GetGlyphGray8(dc, 0x49, &regular_i, 0, nullptr);
    SelectFont(dc, bold);
    GetGlyphGray8(dc, 0x49, &bold_i, 0, nullptr);
    EXPECT_GT(bold_i.gmBlackBoxX, regular_i.gmBlackBoxX);
    DeleteMemoryDC(dc);
    DeleteFont(font);
    DeleteFont(bold);
}

// Without a Japanese font the text is blank: once per run one line on standard error says
// which face was asked for and that none of its families was found, whether fontconfig has
// no fonts at all or only fonts without Japanese characters.
TEST(SystemFonts, NoJapaneseFontIsSaidOnceOnStandardError) {
    // A fontconfig file names one font folder per case: an empty one, and the DejaVu folder only
    // where it exists on the machine.
    testsupport::TempFolders folders;
    const std::filesystem::path latin = "/usr/share/fonts/truetype/dejavu";
    struct Case {
        const char* what;
        std::string font_folder;
    };
    std::vector<Case> cases = {{"no fonts", (folders.Root() / "empty").string()}};
    if (std::filesystem::is_directory(latin)) cases.push_back({"Latin fonts only", latin});
    for (const Case& c : cases) {
        std::filesystem::create_directories(folders.Root() / "empty");
        const std::filesystem::path config = folders.Root() / "fonts.conf";
        // The cache folder is also placed under the temporary root, so each case's fontconfig
        // setup stays inside it.
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << c.font_folder
                              << "</dir><cachedir>" << (folders.Root() / "cache").string()
                              << "</cachedir></fontconfig>\n";
        ScopedNoticeCapture notices;
        {
            // The provider lives only in this block and is uninstalled before it is destroyed, so
            // no font call can reach it afterwards.
            std::unique_ptr<FontProvider> provider = CreateFontConfigProvider(config.string());
            SetFontProvider(provider.get());
            // Gothic is asked for twice, with Mincho in between, yet only one line is expected.
            for (const char* face : {kGothic, kMincho, kGothic}) {
                const FontHandle font = CreateFontIndirect(Describe(28, face));
                // Creation may fail and return 0 when no font is found; only a real handle is
                // deleted.
                if (font != 0) DeleteFont(font);
            }
            SetFontProvider(nullptr);
        }
        ASSERT_EQ(notices.Lines().size(), 1u) << c.what;
        const std::string line = notices.Lines()[0];
        // The line names the requested face in UTF-8 and the IPAGothic family that was looked for.
        EXPECT_NE(line.find("ＭＳ ゴシック"), std::string::npos) << line;
        EXPECT_NE(line.find("IPAGothic"), std::string::npos) << line;
    }
    // With the IPA fonts nothing is said.
    ScopedNoticeCapture notices;
    // With the provider reset to null, the default provider serves all four faces, and each one
    // must give a handle.
    for (const char* face : {kGothic, kPGothic, kMincho, kPMincho}) {
        const FontHandle font = CreateFontIndirect(Describe(28, face));
        EXPECT_NE(font, 0u);
        DeleteFont(font);
    }
    EXPECT_TRUE(notices.Lines().empty());
}

}  // namespace
}  // namespace platform
