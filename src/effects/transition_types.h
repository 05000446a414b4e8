// The screen transitions' type numbers and what both renderers share of them: the step count a
// type runs through, the progress of a step, and the screen areas the band, spiral and slide
// types reveal at a step. The renderers draw these areas from their two captured screens: the
// old screen (the last frame shown) and the new screen (the objects as the script left them).
#pragma once

#include <cstdint>
#include <vector>

#include "common/shared_helpers.h"

namespace engine {

// Type numbers. The types a script passes run from 1 to 33; those without a number below
// (14 to 19, 24 to 29, 31) show no picture until their time is up.
constexpr uint32_t TRANSITION_NONE = 0;  // normal frames until the time is up
constexpr uint32_t TRANSITION_CROSS_FADE = 1;
constexpr uint32_t TRANSITION_ROWS_DOWN = 2;
constexpr uint32_t TRANSITION_COLUMNS_RIGHT = 3;
constexpr uint32_t TRANSITION_CELLS_FROM_TOP = 4;
constexpr uint32_t TRANSITION_CELLS_FROM_LEFT = 5;
constexpr uint32_t TRANSITION_ZOOM_OUT = 6;
constexpr uint32_t TRANSITION_ZOOM_IN = 7;
constexpr uint32_t TRANSITION_WIPE_RIGHT = 8;
constexpr uint32_t TRANSITION_WIPE_LEFT = 9;
constexpr uint32_t TRANSITION_WIPE_DOWN = 10;
constexpr uint32_t TRANSITION_WIPE_UP = 11;
constexpr uint32_t TRANSITION_SPIRAL_IN = 12;
constexpr uint32_t TRANSITION_SPIRAL_OUT = 13;
constexpr uint32_t TRANSITION_SLIDE_DOWN = 20;
constexpr uint32_t TRANSITION_SLIDE_UP = 21;
constexpr uint32_t TRANSITION_SLIDE_RIGHT = 22;
constexpr uint32_t TRANSITION_SLIDE_LEFT = 23;
constexpr uint32_t TRANSITION_WAVE = 30;
constexpr uint32_t TRANSITION_ROWS_UP = 32;
constexpr uint32_t TRANSITION_COLUMNS_LEFT = 33;
constexpr uint32_t TRANSITION_RULE_IMAGE = 1000;
// A colour fade is its type with one of these bits; only type 1 draws the colour (over normal
// frames) and type 0 draws normal frames.
constexpr uint32_t TRANSITION_FADE_FROM_COLOR = 0x10000000u;
constexpr uint32_t TRANSITION_FADE_TO_COLOR = 0x20000000u;

// The band types reveal 16-row (column) bands; the soft wipes have a 32-pixel edge.
constexpr int32_t kTransitionBandDepth = 16;
constexpr int32_t kTransitionWipeEdge = 32;

// Sets *steps to the step count of a type and returns true; false for a type without one (a
// start then leaves the previous count). The cell types have a count of 0: they run on p255.
bool TransitionStepCount(uint32_t type, int32_t* steps);

// How far a step is: p255 from 0 to 255 and pN from 0 to the step count, each the elapsed
// share of the duration rounded to the nearest. A duration of 0 counts as complete, so a
// transition of no time shows the new screen in its one frame.
struct TransitionProgress {
    uint32_t p255 = 0;
    int32_t pn = 0;
};
TransitionProgress ProgressOfStep(uint32_t elapsed, uint32_t duration, int32_t steps);
// The elapsed share of a total (255, 510, a step count), rounded half up; total when the
// duration is 0.
int32_t ShareOfDuration(int32_t total, uint32_t elapsed, uint32_t duration);

// The areas of the new screen that a band type (2, 3, 32, 33) shows at step n: the growing
// bands and, once the fifteenth band behind the front is full, the whole part behind it.
std::vector<RECT> TransitionBandAreas(uint32_t type, int32_t n);

// A slide (20 to 23) at step n: each screen's visible part (its source rectangle) and where
// that part's top-left lands. An empty source shows nothing of that screen.
struct SlidePart {
    int32_t x, y;
    RECT source;
};
struct SlideParts {
    SlidePart old_screen, new_screen;
};
SlideParts TransitionSlideParts(uint32_t type, int32_t n);

// The spiral blocks a spiral type (12, 13) shows at step n, as indices into the spiral table
// (g_pSpiralBlocks) of `blocks` entries: the first n of the walk inwards, or the last n for
// the walk outwards.
std::vector<int32_t> TransitionSpiralEntries(uint32_t type, int32_t n, int32_t blocks);

}  // namespace engine
