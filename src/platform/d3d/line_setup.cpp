#include "platform/d3d/line_setup.h"

#include "platform/d3d/rasterizer.h"

namespace platform::d3d {
namespace {

#if defined(__x86_64__)
// The vector set-up works on 64-bit integers and their conversions to and from doubles, which
// come with AVX-512DQ, beside the foundation the span loops' AVX-512 level asks for.
bool HasLineSetupAvx512() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    }();
    return has;
}
#endif

}  // namespace

int32_t SetUpGreyLinesPlain(const RenderTarget& target, const Rect& clip, const TLVertex* vertices,
                            const uint16_t* indices, int32_t count, GreyLine* lines,
                            SetupResult* results) {
    int32_t drawn = 0;
    for (int32_t k = 0; k < count; ++k) {
        results[k] = SetUpGreyLine(target, clip, vertices[indices[2 * k]],
                                   vertices[indices[2 * k + 1]], &lines[drawn]);
        drawn += results[k] == SetupResult::Draw;
    }
    return drawn;
}

int32_t SetUpGreyLines(const RenderTarget& target, const Rect& clip, const TLVertex* vertices,
                       const uint16_t* indices, int32_t count, GreyLine* lines,
                       SetupResult* results) {
#if defined(__x86_64__)
    // The set-up follows the span loops' level, so that a test choosing the plain loops gets
    // the plain set-up too.
    if (ActiveSimdLevel() == SimdLevel::Avx512 && HasLineSetupAvx512()) {
        return SetUpGreyLinesAvx512(target, clip, vertices, indices, count, lines, results);
    }
#endif
    return SetUpGreyLinesPlain(target, clip, vertices, indices, count, lines, results);
}

}  // namespace platform::d3d
