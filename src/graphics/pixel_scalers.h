// Operations on raw 32-bit pixel blocks shared by the renderers and the transitions: a block
// copy, nearest-neighbour reduction and enlargement, and the filtered resampling that makes
// save-game thumbnails. Pitches are in bytes.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"

namespace engine {

// Copies width pixels of each of height rows.
void CopyPixels(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                int32_t src_pitch, int32_t dst_pitch);

// Nearest-neighbour reduction; the destination must be no larger than the source on either
// axis (nothing happens otherwise, or for an empty size).
void ShrinkPixelsNearest(const uint32_t* src, int32_t src_width, int32_t src_height,
                         int32_t src_pitch, uint32_t* dst, int32_t dst_width, int32_t dst_height,
                         int32_t dst_pitch);

// Nearest-neighbour enlargement: each source pixel is written while an accumulator grown by
// dst_width / src_width is at least 1, and finished rows are repeated by a second accumulator.
// A destination lower than the source takes the first source rows. Nothing happens for an
// empty size.
void EnlargePixelsNearest(const uint32_t* src, int32_t src_width, int32_t src_height,
                          int32_t src_pitch, uint32_t* dst, int32_t dst_width, int32_t dst_height,
                          int32_t dst_pitch);

// The zoomed copy of an image the software renderer draws: each axis enlarged as
// EnlargePixelsNearest does (grow) or reduced as ShrinkPixelsNearest does, into width x
// height pixels; pixels the scalers leave unwritten stay as they are.
void ScalePixelsNearest(const uint32_t* src, int32_t src_width, int32_t src_height,
                        int32_t src_pitch, uint32_t* dst, int32_t width, int32_t height,
                        int32_t dst_pitch, bool grow_x, bool grow_y);

// The same copy made only for the part (left, top, right, bottom) of the width x height
// result, written from dst on; the pixels ScalePixelsNearest leaves unwritten are 0. A zoom
// far past the screen is copied this way as far as it shows. Takes time and memory for the
// part and the source, whatever the width and height.
void ScalePixelsNearestPart(const uint32_t* src, int32_t src_width, int32_t src_height,
                            int32_t src_pitch, int32_t width, int32_t height, const RECT& part,
                            uint32_t* dst, int32_t dst_pitch, bool grow_x, bool grow_y);

// Area-average reduction or linear enlargement, first along rows, then along columns; the
// colour of a reduced axis is written with alpha 255. Nothing happens for an empty size.
void ResamplePixelsFiltered(const uint32_t* src, int32_t src_width, int32_t src_height,
                            int32_t src_pitch, uint32_t* dst, int32_t dst_width, int32_t dst_height,
                            int32_t dst_pitch);

}  // namespace engine
