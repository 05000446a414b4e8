/*
 * Draws glyphs for tests: a glyph given with SetGlyph is looked up first under the provider's
 * mutex and copied out, and only a character without one gets the ruled box from RuleGlyph. Each
 * face keeps a raw pointer to its provider, so the provider must outlive every face it opened.
 * OpenFace records each description it is asked for, in order, which OpenedFonts hands back as a
 * copy.
 */
#include "platform/font/fake_font_provider.h"

#include <algorithm>
#include <cstring>

#include "platform/text/sjis.h"

namespace platform {

namespace {

// The code-page rule for which characters get a ruled box when no glyph of their own was set.
bool IsDefinedCharacter(uint32_t character) {
    if (character <= 0xFF) {
        // 0x20 falls outside both ranges, so the single-byte space gets no ink.
        return (character >= 0x21 && character <= 0x7E) || (character >= 0xA1 && character <= 0xDF);
    }
    // Lead is everything above the low byte, so a value above 0xFFFF gives a lead over 0xFF and is
    // rejected by the next check.
    const uint32_t lead = character >> 8;
    const uint32_t trail = character & 0xFF;
    if (lead > 0xFF || !IsSjisLeadByte(static_cast<uint8_t>(lead))) return false;
    if (character == 0x8140) return false;  // the full-width space
    // For example 0x817F is rejected by its trail 0x7F, and 0x813F by a trail below 0x40.
    return trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

}  // namespace

class FakeFontFace : public FontFace {
public:
    FakeFontFace(FakeFontProvider* provider, int32_t height)
        : provider_(provider), height_(height) {}

    TextMetrics Metrics() override {
        TextMetrics metrics;
        metrics.tmHeight = height_;
        metrics.tmAscent = FakeFontProvider::Ascent(height_);
        metrics.tmDescent = height_ - metrics.tmAscent;
        return metrics;
    }

    uint32_t GrayGlyph(uint32_t character, GlyphMetrics* metrics, uint8_t* buffer,
                       uint32_t buffer_size) override {
        FakeFontProvider::Glyph glyph;
        if (!provider_->FindGlyph(character, &glyph)) {
            // A glyph set with SetGlyph wins even for a character the rule would leave blank.
            if (!IsDefinedCharacter(character)) return 0;
            glyph = RuleGlyph(character);
        }
        // An empty gray, given with SetGlyph, means no ink: 0 is returned and metrics are left
        // untouched.
        if (glyph.gray.empty()) return 0;
        *metrics = glyph.metrics;
        const uint32_t needed = static_cast<uint32_t>(glyph.gray.size());
        // With no buffer or one too small only the size is reported, so a caller can ask the size
        // first and then call again.
        if (buffer != nullptr && buffer_size >= needed)
            std::memcpy(buffer, glyph.gray.data(), needed);
        return needed;
    }

    std::string FamilyName() override { return "Fake"; }

private:
    FakeFontProvider::Glyph RuleGlyph(uint32_t character) const {
        // Height 16: a single byte gets an 8-wide cell and a 6 by 14 box whose rows take 8 bytes
        // (112 in all); a full-width character gets 14 by 14 with 16-byte rows (224); origin y is
        // 14 - 1 = 13.
        const int32_t cell_width = character > 0xFF ? height_ : (height_ + 1) / 2;
        FakeFontProvider::Glyph glyph;
        glyph.metrics.gmBlackBoxX = static_cast<uint32_t>(std::max(1, cell_width - 2));
        glyph.metrics.gmBlackBoxY = static_cast<uint32_t>(std::max(1, height_ - 2));
        glyph.metrics.gmptGlyphOriginX = 1;
        glyph.metrics.gmptGlyphOriginY = FakeFontProvider::Ascent(height_) - 1;
        const uint32_t row_bytes = GrayRowBytes(glyph.metrics.gmBlackBoxX);
        // Padding bytes at the end of each row stay 0, because the memset below fills only
        // gmBlackBoxX values.
        glyph.gray.assign(size_t(row_bytes) * glyph.metrics.gmBlackBoxY, 0);
        for (uint32_t row = 0; row < glyph.metrics.gmBlackBoxY; ++row) {
            std::memset(glyph.gray.data() + size_t(row) * row_bytes, row == 0 ? 16 : 64,
                        glyph.metrics.gmBlackBoxX);
        }
        return glyph;
    }

    FakeFontProvider* provider_;
    int32_t height_;
};

int32_t FakeFontProvider::Height(const LogFont& font) {
    // The sign is dropped in 64 bits so negating INT32_MIN cannot overflow before the 512 cap.
    int64_t height = font.lfHeight < 0 ? -int64_t(font.lfHeight) : font.lfHeight;
    if (height == 0) height = 16;
    return static_cast<int32_t>(std::min<int64_t>(height, 512));
}

int32_t FakeFontProvider::Ascent(int32_t height) {
    // Height 16 gives ascent 14; below 8 the division is 0, so height 7 has ascent 7 and no
    // descent.
    return height - height / 8;
}

std::shared_ptr<FontFace> FakeFontProvider::OpenFace(const LogFont& font) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(font);
    }
    return std::make_shared<FakeFontFace>(this, Height(font));
}

void FakeFontProvider::SetGlyph(uint32_t character, const Glyph& glyph) {
    std::lock_guard<std::mutex> lock(mutex_);
    glyphs_[character] = glyph;
}

std::vector<LogFont> FakeFontProvider::OpenedFonts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

bool FakeFontProvider::FindGlyph(uint32_t character, Glyph* glyph) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = glyphs_.find(character);
    if (found == glyphs_.end()) return false;
    *glyph = found->second;
    return true;
}

}  // namespace platform
