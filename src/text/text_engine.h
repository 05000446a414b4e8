// The text engine: the layer under the text boxes and the choice controls. It starts and stops
// the text subsystem with the display, owns the shared game font, turns one character into an
// 8-bit coverage bitmap, tells single-byte from double-byte codes, and forwards every glyph
// operation to the glyph back end of the renderer in use. Nothing above it knows which back
// end runs, and nothing in it draws. Game thread only.
#pragma once

#include <cstdint>

#include "graphics/still_frame.h"
#include "platform/font/font.h"
#include "platform/text/sjis.h"

namespace engine {

// The glyph style every text box holds and every glyph copies at creation. Corners in the
// order top-left, top-right, bottom-left, bottom-right; colours 0x00RRGGBB.
struct stColorInfo {
    uint32_t dwFaceColor[4];
    uint32_t dwEdgeColor[4];
    uint32_t dwShadowColor[4];
    uint8_t bShadow;
    float fShadowX;
    float fShadowY;
};

// A back end's glyph object, passed only back to the operations below; null means none.
using GlyphHandle = void*;

// Font type: the low 16 bits choose the face (1 to 4), bit 16 asks for bold, bit 17 italic.
constexpr uint32_t kFontTypeBold = 0x10000;
constexpr uint32_t kFontTypeItalic = 0x20000;

// The glyph operations every back end offers. The text engine calls them only while it is
// started and the renderer has this back end.
class GlyphBackend {
public:
    virtual ~GlyphBackend() = default;
    virtual uint32_t Init() = 0;
    virtual void Term() = 0;
    // dc null: the shared game font and its size. Null when the glyph cannot be made.
    virtual GlyphHandle CreateGlyph(uint16_t code, const stColorInfo* style, platform::FontDC* dc,
                                    int32_t size, uint32_t font_type, uint32_t level) = 0;
    // Marks the glyph for deletion: no longer drawn from the live list, freed by the sweep.
    // A handle that is not one of the back end's is ignored.
    virtual void DeleteGlyph(GlyphHandle glyph) = 0;
    // Takes back a glyph: one made since the last sweep is freed at once, and its slot serves
    // the next glyph; any other is marked for deletion as DeleteGlyph marks it. A glyph made in
    // this frame is drawn by neither list once it is deleted, so freeing it early changes no
    // picture. The handle is not to be used again.
    virtual void DiscardGlyph(GlyphHandle glyph) = 0;
    virtual void SetGlyphPos(GlyphHandle glyph, int32_t x, int32_t y) = 0;
    virtual void MoveGlyph(GlyphHandle glyph, int32_t dx, int32_t dy) = 0;
    virtual void SetGlyphColors(GlyphHandle glyph, const uint32_t colors[4]) = 0;
    // False when nothing was written.
    virtual bool GetGlyphPos(GlyphHandle glyph, int32_t* x, int32_t* y) = 0;
    virtual void GetGlyphColors(GlyphHandle glyph, uint32_t out[4]) = 0;
    virtual void SetGlyphVisible(GlyphHandle glyph, uint32_t visible) = 0;
    // Each alpha above 255 counts as 255.
    virtual void SetGlyphAlpha(GlyphHandle glyph, uint32_t a0, uint32_t a1, uint32_t a2,
                               uint32_t a3) = 0;
    // The character code the glyph was made for; 0 for none.
    virtual uint16_t GetGlyphCode(GlyphHandle glyph) = 0;
    virtual uint32_t DrawGlyph(GlyphHandle glyph) = 0;
    virtual uint32_t DrawGlyphs(uint32_t level, uint8_t live_list) = 0;
    virtual void SweepGlyphObjects() = 0;
    // Adds to a still frame's record what the live passes draw (graphics/still_frame.h).
    virtual void RecordDrawnGlyphs(FrameRecord* record) = 0;
};

enum class GlyphBackendKind { kDirect3D, kSoftware };

// The back end of a kind; null leaves renderers of that kind without glyphs. Both back ends
// are installed from the start.
void SetGlyphBackend(GlyphBackendKind kind, GlyphBackend* backend);
GlyphBackend* GetGlyphBackend(GlyphBackendKind kind);

// The back end follows the graphics core's renderer number, read at every call with its
// full-screen bit masked off: 1 the Direct3D back end, 3 or 4 the software one, 0 or 2 none;
// above 4 the engine does not start.

// 1 between InitTextEngine and TermTextEngine.
extern uint32_t g_bTextEngineReady;

// Shared game font: serves glyphs made without a context of their own.
extern platform::FontHandle g_hGameFont;
extern platform::FontDC* g_hGameFontDC;
extern int32_t g_nGameFontSize;  // 0 when there is none
// The font type the shared font was made with (0 when there is none): the face its glyphs
// are drawn in, whatever type the caller of a glyph named.
extern uint32_t g_dwGameFontType;

// Starting the engine also hands the graphics core the frame's calls into text: the reveal's
// frame step, the software glyph passes, the end-of-frame sweep and the back ends' stops.
uint32_t InitTextEngine();
void TermTextEngine();

// A new font of a type and pixel height; 0 when the face number is not 1 to 4. The caller
// deletes it.
platform::FontHandle CreateGameFont(uint32_t font_type, int32_t height);
uint32_t SelectGameFont(uint32_t font_type, int32_t height);
uint32_t FreeGameFont();

// Pure: answers whether the engine is started or not, on any thread.
inline int IsDoubleByteCode(uint16_t code) {
    return platform::IsDoubleByteCode(code);
}

// Fills out with height rows of width bytes of coverage (0, 4..252 or 255) of the character
// drawn with dc's font. Nothing for a height or width below 1.
void RasterizeGlyph(uint8_t double_byte, int32_t height, int32_t width, uint16_t code, uint8_t* out,
                    platform::FontDC* dc);

// The glyph operations. Each does nothing (and returns 0) while the engine is stopped or the
// renderer has no back end.
GlyphHandle CreateGlyph(uint16_t code, const stColorInfo* style, platform::FontDC* dc, int32_t size,
                        uint32_t font_type, uint32_t level);
GlyphHandle CreateGameFontGlyph(uint16_t code, const stColorInfo* style, uint32_t level);
void DeleteGlyph(GlyphHandle glyph);
void DiscardGlyph(GlyphHandle glyph);
void SetGlyphPos(GlyphHandle glyph, int32_t x, int32_t y);
void MoveGlyph(GlyphHandle glyph, int32_t dx, int32_t dy);
void SetGlyphColors(GlyphHandle glyph, const uint32_t colors[4]);
void SetGlyphColorsEach(GlyphHandle glyph, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
void GetGlyphPos(GlyphHandle glyph, int32_t* x, int32_t* y);
void GetGlyphColors(GlyphHandle glyph, uint32_t out[4]);
void SetGlyphVisible(GlyphHandle glyph, uint32_t visible);
void SetGlyphAlpha(GlyphHandle glyph, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3);
// 2 for a double-byte code, 1 for a single-byte one, 0 without a back end or glyph.
uint32_t GetGlyphCellWidth(GlyphHandle glyph);
uint16_t GetGlyphCode(GlyphHandle glyph);
uint32_t DrawGlyph(GlyphHandle glyph);
uint32_t DrawGlyphs(uint32_t level, uint8_t live_list);
void SweepGlyphObjects();

}  // namespace engine
