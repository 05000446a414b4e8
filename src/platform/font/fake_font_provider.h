// A font provider whose glyphs and metrics are fixed by rule, for exact tests of everything
// drawn from fonts.
//
// A face of height h (em or cell, the sign dropped; 16 for 0) has ascent h - h / 8. Every
// character the code page defines (single bytes 0x21..0x7E and 0xA1..0xDF, double-byte
// characters with a lead byte and a trail byte 0x40..0xFC other than 0x7F) has an inked box
// one pixel in from its cell: full-width characters (above 0xFF) h - 2 pixels square, others
// (h + 1) / 2 - 2 wide and h - 2 high, at least one pixel each way, with its top at row 1 of
// the cell (origin y = ascent - 1) and its left at column 1. Its first row has gray level 16,
// the others 64. The spaces 0x20 and 0x8140 and every other character have no ink.
// A test can give a character a glyph of its own with SetGlyph.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/font/font.h"

namespace platform {

class FakeFontProvider : public FontProvider {
public:
    struct Glyph {
        GlyphMetrics metrics;
        std::vector<uint8_t> gray;  // rows of GrayRowBytes(metrics.gmBlackBoxX) values 0..64
    };

    std::shared_ptr<FontFace> OpenFace(const LogFont& font) override;

    // Every face of this provider draws character with this glyph (an empty gray: no ink).
    void SetGlyph(uint32_t character, const Glyph& glyph);
    // The descriptions of every face opened, in order.
    std::vector<LogFont> OpenedFonts();

    // The face's rule, for tests that compute what to expect.
    static int32_t Height(const LogFont& font);
    static int32_t Ascent(int32_t height);

private:
    friend class FakeFontFace;
    bool FindGlyph(uint32_t character, Glyph* glyph);

    std::mutex mutex_;
    std::map<uint32_t, Glyph> glyphs_;
    std::vector<LogFont> opened_;
};

// Installs a fake provider for the lifetime of this object.
class ScopedFakeFonts {
public:
    ScopedFakeFonts() { SetFontProvider(&provider_); }
    ~ScopedFakeFonts() { SetFontProvider(nullptr); }
    FakeFontProvider& operator*() { return provider_; }
    FakeFontProvider* operator->() { return &provider_; }

private:
    FakeFontProvider provider_;
};

}  // namespace platform
