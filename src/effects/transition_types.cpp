/*
 * Works out, without keeping any state, what both renderers need for one transition step: a type's
 * step count, the rounded elapsed share as p255 and pN, and the band areas, slide placements or
 * spiral indices shown at step n. ProgressOfStep's pN is the n the area functions take.
 */
#include "effects/transition_types.h"

#include <algorithm>

#include "graphics/canvas.h"
#include "graphics/graphics_system.h"

namespace engine {

namespace {

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The bands of one axis: `along` is the screen's extent on it, `reversed` runs from its end.
// Each area comes back as (start, end) on the axis.
template <typename Add>
void BandsOnAxis(int32_t n, int32_t along, bool reversed, Add add) {
    // Walks back from the front at 16·n, one band per 16 pixels, each one pixel wider than the one
    // ahead: n=2 gives 32–33, 16–18 and 0–3, then returns at the start.
    int32_t width = 1;
    if (!reversed) {
        int32_t at = kTransitionBandDepth * n;
        for (;;) {
            if (at >= 0 && at < along) add(at, std::min(at + width, along));
            at -= kTransitionBandDepth;
            if (at < 0) return;
            if (++width == kTransitionBandDepth) break;
        }
        // After fifteen partial bands, everything before them is full: n=20 gives bands from 320
        // down to 96, then 0 to 96.
        add(0, std::min(at + kTransitionBandDepth, along));
        return;
    }
    // The mirror image from the far end; a band ending exactly at 0 comes out empty and
    // TransitionBandAreas drops it.
    int32_t at = along - kTransitionBandDepth * n;
    for (;;) {
        if (at >= 0 && at <= along) add(std::max(at - width, 0), at);
        at += kTransitionBandDepth;
        if (at > along) return;
        if (++width == kTransitionBandDepth) break;
    }
    add(std::max(at - kTransitionBandDepth, 0), along);
}

}  // namespace

bool TransitionStepCount(uint32_t type, int32_t* steps) {
    switch (type) {
        // At step 53 the full part alone ends at 16·(53−14)=624, past the 600 rows; at step 66 the
        // columns' full part reaches 832, past 800.
        case TRANSITION_ROWS_DOWN:
        case TRANSITION_ROWS_UP:
            *steps = 53;
            return true;
        case TRANSITION_COLUMNS_RIGHT:
        case TRANSITION_COLUMNS_LEFT:
            *steps = 66;
            return true;
        case TRANSITION_CELLS_FROM_TOP:
        case TRANSITION_CELLS_FROM_LEFT:
            *steps = 0;
            return true;
        case TRANSITION_WIPE_RIGHT:
        case TRANSITION_WIPE_LEFT:
            *steps = kScreenWidth + kTransitionWipeEdge;
            return true;
        case TRANSITION_WIPE_DOWN:
        case TRANSITION_WIPE_UP:
            *steps = kScreenHeight + kTransitionWipeEdge;
            return true;
        case TRANSITION_SPIRAL_IN:
        case TRANSITION_SPIRAL_OUT:
            *steps = g_nSpiralBlocks;
            return true;
        case TRANSITION_SLIDE_DOWN:
        case TRANSITION_SLIDE_UP:
            *steps = kScreenHeight;
            return true;
        case TRANSITION_SLIDE_RIGHT:
        case TRANSITION_SLIDE_LEFT:
            *steps = kScreenWidth;
            return true;
        default:
            return false;
    }
}

int32_t ShareOfDuration(int32_t total, uint32_t elapsed, uint32_t duration) {
    if (duration == 0) return total;
    // Adding half the divisor rounds half up: 255 over 1000 ms at 500 ms gives (255000+1000)/2000
    // = 128. The 64-bit product holds 2·total·elapsed for any 32-bit elapsed time.
    const uint64_t doubled = 2 * uint64_t(uint32_t(total)) * elapsed + duration;
    return int32_t(doubled / (2 * uint64_t(duration)));
}

TransitionProgress ProgressOfStep(uint32_t elapsed, uint32_t duration, int32_t steps) {
    TransitionProgress p;
    // Elapsed past the duration would exceed the total, so both values are capped; a negative step
    // count counts as 0.
    p.p255 = uint32_t(std::min(ShareOfDuration(255, elapsed, duration), 255));
    const int32_t n = std::max(steps, 0);
    p.pn = std::clamp(ShareOfDuration(n, elapsed, duration), 0, n);
    return p;
}

std::vector<RECT> TransitionBandAreas(uint32_t type, int32_t n) {
    std::vector<RECT> areas;
    const bool rows = type == TRANSITION_ROWS_DOWN || type == TRANSITION_ROWS_UP;
    const bool reversed = type == TRANSITION_ROWS_UP || type == TRANSITION_COLUMNS_LEFT;
    // Types other than the four band types get no areas.
    if (!rows && type != TRANSITION_COLUMNS_RIGHT && type != TRANSITION_COLUMNS_LEFT) {
        return areas;
    }
    BandsOnAxis(n, rows ? kScreenHeight : kScreenWidth, reversed, [&](int32_t a, int32_t b) {
        const RECT r = rows ? RECT{0, a, kScreenWidth, b} : RECT{a, 0, b, kScreenHeight};
        if (!IsEmpty(r)) areas.push_back(r);
    });
    return areas;
}

SlideParts TransitionSlideParts(uint32_t type, int32_t n) {
    const int32_t w = kScreenWidth, h = kScreenHeight;
    switch (type) {
        case TRANSITION_SLIDE_DOWN:
            // Down at step 100: the old screen's top 500 rows land at y=100 and the new screen's
            // bottom 100 rows fill the top.
            return {{0, n, {0, 0, w, h - n}}, {0, 0, {0, h - n, w, h}}};
        case TRANSITION_SLIDE_UP:
            return {{0, 0, {0, n, w, h}}, {0, h - n, {0, 0, w, n}}};
        case TRANSITION_SLIDE_RIGHT:
            return {{n, 0, {0, 0, w - n, h}}, {0, 0, {w - n, 0, w, h}}};
        case TRANSITION_SLIDE_LEFT:
            return {{0, 0, {n, 0, w, h}}, {w - n, 0, {0, 0, n, h}}};
        default:
            return {};
    }
}

std::vector<int32_t> TransitionSpiralEntries(uint32_t type, int32_t n, int32_t blocks) {
    std::vector<int32_t> entries;
    // An n beyond the table's size shows every block; the outward walk takes its blocks from the
    // table's end.
    const int32_t count = std::clamp(n, 0, std::max(blocks, 0));
    for (int32_t j = 0; j < count; ++j) {
        entries.push_back(type == TRANSITION_SPIRAL_OUT ? blocks - 1 - j : j);
    }
    return entries;
}

}  // namespace engine
