// Setting up the grey lines of a line list for the span loops (GreyLine records), as rain streaks
// are drawn: one line at a time with the plain arithmetic, or eight at a time in AVX-512 lanes.
// Both give the same records and answers for every input; the vector version hands any line
// whose values leave the ranges where its arithmetic is exact to the plain one.
#pragma once

#include <cstdint>

#include "platform/d3d/span_kernels.h"
#include "platform/d3d/types.h"

namespace platform::d3d {

struct RenderTarget;

// What setting up a primitive gave: something to draw, nothing to draw (no pixel centre lies
// within it and the clip), or a refusal (non-finite values, or values too large for the
// fixed-point arithmetic), which is reported to the caller.
enum class SetupResult : uint8_t { Draw, Nothing, Refused };

// One grey line (both ends grey) from v0 to v1, clipped to clip; *out is written only for Draw.
// The reference for the batches below.
SetupResult SetUpGreyLine(const RenderTarget& target, const Rect& clip, const TLVertex& v0,
                          const TLVertex& v1, GreyLine* out);

// The lines of a line list, line k running from vertices[indices[2k]] to
// vertices[indices[2k + 1]], every one of them grey, as SetUpGreyLine sets them up one by one:
// results[k] is line k's answer, and the records of the lines to draw are written to lines one
// after another, in order. lines has room for count records; those past the returned number
// may be written over. Returns the number of records.
int32_t SetUpGreyLines(const RenderTarget& target, const Rect& clip, const TLVertex* vertices,
                       const uint16_t* indices, int32_t count, GreyLine* lines,
                       SetupResult* results);
// The same, a line at a time, whatever the vector level.
int32_t SetUpGreyLinesPlain(const RenderTarget& target, const Rect& clip, const TLVertex* vertices,
                            const uint16_t* indices, int32_t count, GreyLine* lines,
                            SetupResult* results);

#if defined(__x86_64__)
// The AVX-512 version (in line_setup_avx512.cpp, built for AVX-512 only there); callable only
// when the processor has AVX-512 F and DQ.
int32_t SetUpGreyLinesAvx512(const RenderTarget& target, const Rect& clip, const TLVertex* vertices,
                             const uint16_t* indices, int32_t count, GreyLine* lines,
                             SetupResult* results);
#endif

}  // namespace platform::d3d
