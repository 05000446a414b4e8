// What the backlog commands keep for saved games: the history view's parameters and the
// scrolling view's layout. The backlog commands and the history view come with their own part
// of the engine; until then these stay as a new game has them, or as a loaded game brought
// them.
#pragma once

#include <cstdint>

namespace engine {

// [0] view kind (0 pages with a button group, otherwise scrolling with a slider), [1] colour
// of the page boxes, [2] brightness of the grey background in percent, [3] slot of the view's
// button group or slider (0 none), [4] file number of the scrolling view's background (-1
// grey).
inline constexpr int kBacklogParamWords = 5;
inline constexpr int32_t kBacklogPages = 0;
inline constexpr int32_t kBacklogScroll = 1;
extern int32_t g_aiBacklogParam[kBacklogParamWords];
// The twenty layout words of the scrolling view.
inline constexpr int kBacklogLayoutWords = 20;
extern int32_t g_aiBacklogLayout[kBacklogLayoutWords];

// A new game: all zero.
void ResetBacklogRecords();

}  // namespace engine
