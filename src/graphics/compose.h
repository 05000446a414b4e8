// Pixel arithmetic of the image store on 32-bit pixels in memory (blue, green, red, alpha bytes,
// that is 0xAARRGGBB as a little-endian word): the compose modes that build composite and
// canvas images, the colour modes applied as images load, and the rule-image blend of the
// screen transitions. Pitches are in bytes.
#pragma once

#include <cstdint>

namespace engine {

// Compose modes (the b_ values of graphic definitions).
enum ComposeMode : uint32_t {
    kComposeNone = 0,  // the source over the destination
    kComposeMulti = 1,
    kComposeScreen = 2,
    kComposeDodge = 3,
    kComposeInvert = 4,
    kComposeAdd = 5,
    kComposeSub = 6,
    kComposeTrueAdd = 7,
    kComposeBack = 8,  // the source behind the destination
};

// Colour modes (the c_ values); any other value is a 0x00RRGGBB colour to colourise with.
constexpr uint32_t kColourNormal = 0;
constexpr uint32_t kColourMono = 1;
constexpr uint32_t kColourSepia = 2;

// Composes the width x height block at (sx, sy) of the source onto the block at (dx, dy) of
// the destination. A mode above 8 changes nothing. No clipping: both blocks lie inside.
void ComposePixels(uint32_t* dst, int32_t dx, int32_t dy, int32_t dst_pitch, const uint32_t* src,
                   int32_t sx, int32_t sy, int32_t src_pitch, int32_t width, int32_t height,
                   uint32_t mode);

// Colour conversions of width x height packed pixels; src and dst may be the same block.
void MonoPixels(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst);
void SepiaPixels(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst);
void ColorizePixels(uint32_t colour, const uint32_t* src, int32_t width, int32_t height,
                    uint32_t* dst);
// Converts by a colour mode; kColourNormal leaves the pixels as they are.
void ConvertPixelsByColourMode(uint32_t colour_mode, uint32_t* pixels, int32_t width,
                               int32_t height);

// H << 16 | S << 8 | V, and back to 0x00RRGGBB.
uint32_t RgbToHsv(uint32_t colour);
uint32_t HsvToRgb(uint32_t hsv);

// The 256 x 256 weights of the rule blend, indexed [level * 256 + rule value]; built once.
const uint8_t* RuleBlendTable();

// Mixes the source block into the destination block through a grey rule image laid out like
// the source (only its blue byte is read) at a level clamped to 0..255. The destination alpha
// is not touched.
void RuleTransitionBlend(uint32_t* dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                         int32_t dst_pitch, const uint32_t* src, int32_t sx, int32_t sy,
                         int32_t src_pitch, const uint32_t* rule, int32_t level);
// The same mix written to a third block: out takes the source mixed over `under` (whose alpha
// it keeps), as a copy of `under` into out followed by the blend above would leave it; out may
// be `under`. Each pointer is the block's top-left pixel; the rule is laid out like the source.
void RuleTransitionMix(uint32_t* out, int32_t out_pitch, const uint32_t* under, int32_t under_pitch,
                       const uint32_t* src, const uint32_t* rule, int32_t src_pitch, int32_t width,
                       int32_t height, int32_t level);
// The blend one pixel and one channel at a time: what the lanes of the two above are held to.
void RuleTransitionBlendPlain(uint32_t* dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                              int32_t dst_pitch, const uint32_t* src, int32_t sx, int32_t sy,
                              int32_t src_pitch, const uint32_t* rule, int32_t level);

}  // namespace engine
