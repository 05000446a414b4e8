// What the two glyph back ends keep alike: a table of slots that owns the glyphs, the flags a
// glyph carries from the frame it is made or deleted in until the end-of-frame sweep, and the
// handle calls that only read or set a glyph's own fields. A back end's glyph type has the
// fields visible, flags, code, rect and corner_alphas. Game thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "text/text_engine.h"

namespace engine {

constexpr uint32_t kGlyphNewThisFrame = 1;
constexpr uint32_t kGlyphDeleted = 2;

template <class Glyph, size_t kSlots>
struct GlyphTable {
    bool started = false;
    std::array<Glyph*, kSlots> slots{};

    // The slot that holds a handle's glyph, or null when the table has no such glyph.
    Glyph** SlotOf(GlyphHandle handle) {
        if (!started || !handle) return nullptr;
        for (Glyph*& glyph : slots) {
            if (glyph == handle) return &glyph;
        }
        return nullptr;
    }

    // The table's own glyph for a handle, or null for anything else.
    Glyph* Own(GlyphHandle handle) {
        Glyph** slot = SlotOf(handle);
        return slot ? *slot : nullptr;
    }
};

// The handle calls both back ends answer alike. The back end gives, as static members,
// Slots() (its GlyphTable), FaceColors(Glyph&) (its four face colours), FreeGlyph(Glyph*) and
// RecordGlyph(const Glyph&, FrameRecord*) (what its passes draw of a glyph).
template <class BackEnd, class Glyph>
class GlyphTableBackend : public GlyphBackend {
public:
    void DeleteGlyph(GlyphHandle handle) override {
        if (Glyph* glyph = Own(handle)) {
            glyph->flags |= kGlyphDeleted;
        }
    }

    void DiscardGlyph(GlyphHandle handle) override {
        Glyph** slot = BackEnd::Slots().SlotOf(handle);
        if (!slot) return;
        Glyph* glyph = *slot;
        if (!(glyph->flags & kGlyphNewThisFrame)) {
            glyph->flags |= kGlyphDeleted;
            return;
        }
        *slot = nullptr;
        BackEnd::FreeGlyph(glyph);
    }

    void SetGlyphColors(GlyphHandle handle, const uint32_t colors[4]) override {
        if (Glyph* glyph = Own(handle)) {
            std::copy(colors, colors + 4, BackEnd::FaceColors(*glyph));
        }
    }

    bool GetGlyphPos(GlyphHandle handle, int32_t* x, int32_t* y) override {
        Glyph* glyph = Own(handle);
        if (!glyph) return false;
        if (x) *x = glyph->rect.left;
        if (y) *y = glyph->rect.top;
        return true;
    }

    void GetGlyphColors(GlyphHandle handle, uint32_t out[4]) override {
        if (Glyph* glyph = Own(handle)) {
            const uint32_t* colors = BackEnd::FaceColors(*glyph);
            std::copy(colors, colors + 4, out);
        }
    }

    void SetGlyphVisible(GlyphHandle handle, uint32_t visible) override {
        if (Glyph* glyph = Own(handle)) {
            glyph->visible = visible;
        }
    }

    void SetGlyphAlpha(GlyphHandle handle, uint32_t a0, uint32_t a1, uint32_t a2,
                       uint32_t a3) override {
        Glyph* glyph = Own(handle);
        if (!glyph) return;
        const uint32_t alphas = std::min(a0, 255u) << 24 | std::min(a1, 255u) << 16 |
                                std::min(a2, 255u) << 8 | std::min(a3, 255u);
        if (alphas == glyph->corner_alphas) return;
        glyph->corner_alphas = alphas;
    }

    uint16_t GetGlyphCode(GlyphHandle handle) override {
        Glyph* glyph = Own(handle);
        return glyph ? glyph->code : 0;
    }

    // The glyphs the live passes draw, in the order they draw them.
    void RecordDrawnGlyphs(FrameRecord* record) override {
        if (!BackEnd::Slots().started) return;
        const auto& slots = BackEnd::Slots().slots;
        for (size_t i = 0; i < slots.size(); ++i) {
            const Glyph* glyph = slots[i];
            if (!glyph || (glyph->flags & kGlyphDeleted)) continue;
            record->Add(uint32_t(i));
            BackEnd::RecordGlyph(*glyph, record);
        }
    }

    // The end of the frame: glyphs deleted in it are freed, those made in it are new no more.
    void SweepGlyphObjects() override {
        if (!BackEnd::Slots().started) return;
        for (Glyph*& glyph : BackEnd::Slots().slots) {
            if (!glyph) continue;
            if (glyph->flags & kGlyphDeleted) {
                BackEnd::FreeGlyph(glyph);
                glyph = nullptr;
            } else {
                glyph->flags &= ~kGlyphNewThisFrame;
            }
        }
    }

protected:
    static Glyph* Own(GlyphHandle handle) { return BackEnd::Slots().Own(handle); }

    // Frees every glyph in the table, started or not.
    static void FreeAllGlyphs() {
        for (Glyph*& glyph : BackEnd::Slots().slots) {
            if (!glyph) continue;
            BackEnd::FreeGlyph(glyph);
            glyph = nullptr;
        }
    }
};

}  // namespace engine
