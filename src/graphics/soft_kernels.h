// The software renderer's seven blend kernels. Each draws h rows of w source pixels into the
// destination at a level (the object's alpha and tint folded together, clamped to 0..255) and
// writes every pixel of the block with alpha 255. Per colour channel, with s the source, d the
// destination and a = (level x source alpha) >> 8:
//
//   normal    ((s x a) >> 8) + ((d x (255 - a)) >> 8)
//   multiply  t = ((255 - s) x a) >> 8; (d x (255 - t)) >> 8
//   screen    s' = (s x a) >> 8; 255 - (((255 - d) x (255 - s')) >> 8)
//   dodge     a = source alpha x level / 255; s' = s x a / 255;
//             255 when s' = 255, else min(255, d x 255 / (255 - s'))
//   invert    (d x (255 - a) + (255 - d) x a) >> 8
//   add       min(255, d + ((s x a) >> 8))
//   subtract  max(0, d - ((s x a) >> 8))
//
// The divisions by 256 are meant: an opaque white source at full level gives 253. Every kernel
// but dodge has a plain version (one channel at a time) and a fast one (several pixels at once
// in 16-bit lanes); both give the same bytes, and a test holds them to it.
#pragma once

#include <cstdint>

namespace engine {

enum class SoftBlend { kNormal, kMultiply, kScreen, kDodge, kInvert, kAdd, kSubtract };

// Pitches in bytes; (dst_x, dst_y) and (src_x, src_y) are pixel positions in the blocks.
using SoftKernel = void (*)(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                            int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                            int32_t src_pitch, int32_t level);

// The kernel of a blend value: 0 and 11 normal, 1 and 12 multiply, 2 and 13 screen, 3 and 14
// dodge, 4 and 15 invert, 5, 7, 16 and 18 add, 6 and 17 subtract; null for the values that
// draw nothing (8, 9, 10, 19 and above).
SoftKernel SoftKernelOfBlend(uint32_t blend);

// One kernel by name: plain, fast (four pixels at once), wide (eight at once) or widest
// (sixteen at once); the last two are null where the processor cannot run them. Dodge has
// only its plain version.
SoftKernel PlainSoftKernel(SoftBlend blend);
SoftKernel FastSoftKernel(SoftBlend blend);
SoftKernel WideSoftKernel(SoftBlend blend);
SoftKernel WidestSoftKernel(SoftBlend blend);

// The names the kernels are known by: the widest version the processor runs.
void BlendNormalMMX(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                    int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                    int32_t src_pitch, int32_t level);
void BlendMultiplyMMX(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                      int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                      int32_t src_pitch, int32_t level);
void BlendScreenMMX(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                    int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                    int32_t src_pitch, int32_t level);
void BlendDodge(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                int32_t src_pitch, int32_t level);
void BlendInvertMMX(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                    int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                    int32_t src_pitch, int32_t level);
void BlendAddMMX(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                 int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                 int32_t src_pitch, int32_t level);
void BlendSubMMX(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                 int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                 int32_t src_pitch, int32_t level);

}  // namespace engine
