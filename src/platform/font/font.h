// Fonts as the text engine uses them: a font made from a description (face name, height,
// weight, italic), a memory drawing context that holds the selected font, the font's metrics,
// and the 65-level gray image of one character.
//
// The calls have the shape of a desktop's font calls (make a font, select it into a context, ask
// its metrics, ask one glyph's image), the shape in which the text engine measures and draws
// every character, whoever rasterises it. What draws the glyphs is a FontProvider: the
// system provider (FreeType, faces found through fontconfig, the IPA fonts standing in for the
// four Japanese face names) or a fake one for exact tests (fake_font_provider.h).
//
// Fonts are handles, not pointers: deleting a font that is still selected somewhere is safe
// (the context keeps drawing with it until another font is selected), and a handle that was
// deleted is simply unknown afterwards. Every call may come from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A font description. Heights are in pixels: a positive height is the character cell (ascent
// plus descent), a negative one the em height; the face name is Shift-JIS.
struct LogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 400;  // 700 and above is bold
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

constexpr uint8_t kShiftJisCharSet = 128;

struct TextMetrics {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;  // from the top of the cell down to the baseline
    int32_t tmDescent = 0;
};

// Where a character's inked box lies: its size, and its top-left corner relative to the pen
// position on the baseline (x to the right, y upwards).
struct GlyphMetrics {
    uint32_t gmBlackBoxX = 0;
    uint32_t gmBlackBoxY = 0;
    int32_t gmptGlyphOriginX = 0;
    int32_t gmptGlyphOriginY = 0;
};

// The gray image of a character: gmBlackBoxY rows of gmBlackBoxX values 0..64, each row
// starting (gmBlackBoxX + 3) & ~3 bytes after the previous one.
constexpr uint32_t GrayRowBytes(uint32_t black_box_x) {
    return (black_box_x + 3u) & ~3u;
}

// One face at one size and style, as a provider makes it.
class FontFace {
public:
    virtual ~FontFace() = default;
    virtual TextMetrics Metrics() = 0;
    // character: a double-byte Shift-JIS character with its lead byte in bits 8..15, or a
    // single byte. Fills metrics and returns the bytes the gray image needs; 0 for a character
    // that has no ink or that the face cannot map (nothing written). With a buffer of at least
    // that size the image is written into it.
    virtual uint32_t GrayGlyph(uint32_t character, GlyphMetrics* metrics, uint8_t* buffer,
                               uint32_t buffer_size) = 0;
    // The family the face was found as (tests and diagnostics).
    virtual std::string FamilyName() = 0;
};

class FontProvider {
public:
    virtual ~FontProvider() = default;
    // Null when no face at all can be had.
    virtual std::shared_ptr<FontFace> OpenFace(const LogFont& font) = 0;
};

// The provider new fonts come from; null restores the system provider. Fonts made before
// keep the provider that made them.
void SetFontProvider(FontProvider* provider);
// The FreeType provider (made on first use).
FontProvider& SystemFontProvider();
// A FreeType provider that finds its fonts through the given fontconfig configuration file in
// place of the system's (a test's own set of fonts). Fonts made from it must be deleted
// before it.
std::unique_ptr<FontProvider> CreateFontConfigProvider(const std::string& config_file);

using FontHandle = uint32_t;  // 0: none
struct FontDC;

// 0 when the provider has no face for it.
FontHandle CreateFontIndirect(const LogFont& font);
// False for an unknown handle. A selected font stays in use by its contexts.
bool DeleteFont(FontHandle font);

// A memory drawing context; it starts with the default font of the provider in use.
FontDC* CreateMemoryDC();
void DeleteMemoryDC(FontDC* dc);
// Selects font into dc and returns the font selected before (0 when that was the default font
// or has been deleted since). An unknown font or a null dc changes nothing and gives 0.
FontHandle SelectFont(FontDC* dc, FontHandle font);

bool GetTextMetrics(FontDC* dc, TextMetrics* metrics);
// The gray image of a character of the selected font: the bytes it needs (metrics filled)
// when buffer is null or buffer_size 0; with a buffer too small -1; with a large enough one
// the image is written and its size returned. 0 for a blank or unmapped character; -1 for a
// null dc.
int32_t GetGlyphGray8(FontDC* dc, uint32_t character, GlyphMetrics* metrics, uint32_t buffer_size,
                      uint8_t* buffer);
// The family of the selected font's face ("" for a null dc).
std::string GetFontFamily(FontDC* dc);

// Live fonts and contexts (leak checks in tests).
uint32_t LiveFontCount();
uint32_t LiveFontDCCount();

}  // namespace platform
