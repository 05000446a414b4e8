// Fonts for the text targets that draw each glyph image once for the run: a face is opened once
// per description, and each character's gray image is asked of it once and then given from
// memory. The text engine still places, clips and copies every glyph it makes; only the
// drawing of the fake fonts' images is not repeated for every input.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/font/fake_font_provider.h"
#include "platform/font/font.h"

class RememberedFontProvider : public platform::FontProvider {
public:
    explicit RememberedFontProvider(platform::FontProvider& inner) : inner_(inner) {}

    std::shared_ptr<platform::FontFace> OpenFace(const platform::LogFont& font) override {
        const Key key{
            font.lfHeight,
            font.lfWidth,
            font.lfWeight,
            font.lfItalic,
            font.lfCharSet,
            font.lfPitchAndFamily,
            font.lfQuality,
            std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName))};
        // Sizes come from the input: a long run must not keep every face it met.
        if (faces_.size() >= kMaxFaces) faces_.clear();
        auto& face = faces_[key];
        if (!face) {
            std::shared_ptr<platform::FontFace> inner = inner_.OpenFace(font);
            if (!inner) return nullptr;
            face = std::make_shared<RememberedFace>(std::move(inner));
        }
        return face;
    }

private:
    using Key =
        std::tuple<int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t, uint8_t, std::string>;

    class RememberedFace : public platform::FontFace {
    public:
        explicit RememberedFace(std::shared_ptr<platform::FontFace> inner)
            : inner_(std::move(inner)), metrics_(inner_->Metrics()) {}

        platform::TextMetrics Metrics() override { return metrics_; }

        uint32_t GrayGlyph(uint32_t character, platform::GlyphMetrics* metrics, uint8_t* buffer,
                           uint32_t buffer_size) override {
            if (character > 0xFFFF)
                return inner_->GrayGlyph(character, metrics, buffer, buffer_size);
            std::unique_ptr<Glyph>& glyph = glyphs_[character];
            if (!glyph) {
                // Sizes come from the input: a long run must not keep every glyph of every size.
                if (bytes_ > kMaxBytes) Forget();
                glyph = std::make_unique<Glyph>();
                glyph->size = inner_->GrayGlyph(character, &glyph->metrics, nullptr, 0);
                glyph->gray.resize(glyph->size);
                if (glyph->size != 0) {
                    inner_->GrayGlyph(character, &glyph->metrics, glyph->gray.data(), glyph->size);
                }
                bytes_ += sizeof(Glyph) + glyph->size;
            }
            if (glyph->size == 0) return 0;  // no ink: nothing is written, as the face does
            *metrics = glyph->metrics;
            if (buffer != nullptr && buffer_size >= glyph->size) {
                std::memcpy(buffer, glyph->gray.data(), glyph->size);
            }
            return glyph->size;
        }

        std::string FamilyName() override { return inner_->FamilyName(); }

    private:
        static constexpr size_t kMaxBytes = 8u << 20;
        void Forget() {
            for (std::unique_ptr<Glyph>& glyph : glyphs_) glyph.reset();
            bytes_ = 0;
        }
        struct Glyph {
            platform::GlyphMetrics metrics;
            uint32_t size = 0;
            std::vector<uint8_t> gray;
        };
        std::shared_ptr<platform::FontFace> inner_;
        platform::TextMetrics metrics_;
        // By character code: Shift-JIS codes are 16 bits.
        std::vector<std::unique_ptr<Glyph>> glyphs_ = std::vector<std::unique_ptr<Glyph>>(0x10000);
        size_t bytes_ = 0;
    };

    static constexpr size_t kMaxFaces = 16;
    platform::FontProvider& inner_;
    std::map<Key, std::shared_ptr<RememberedFace>> faces_;
};

// The fake fonts, remembered, as every font the run opens: set when made, for the run's life.
struct RememberedFakeFonts {
    RememberedFakeFonts() { platform::SetFontProvider(&remembered); }
    platform::FakeFontProvider fonts;
    RememberedFontProvider remembered{fonts};
};
