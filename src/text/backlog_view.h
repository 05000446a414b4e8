// The backlog view: the committed entries of the history shown while the backlog runs.
//
// The scrolling form is a column of entries on the backlog's own script level, the newest at
// the bottom of the screen, over a background; each entry is a laid-out backlog line over a
// sprite cloned from the entry template (the first object of priority 16), and an entry with a
// voice is a choice of the backlog's graphic choice set, which recolours its text while the
// pointer is on it. A scroll position in pixels moves the column. The page form shows one entry
// at a time in copies of the message window's own text boxes. Game thread only.
#pragma once

#include <cstdint>

#include "text/graphic_choice.h"

namespace engine {

// The backlog's settings, which the script's backlog commands set and saved games keep:
// [0] the view's kind (0 pages, any other value scrolling), [1] the page boxes' colour
// (0xRRGGBB), [2] the brightness in percent of the grey laid over the screen when the
// scrolling view has no background picture, [3] the slot of the page view's button group or of
// the scrolling view's slider (0 none), [4] the file number of the background picture (-1:
// the grey).
constexpr int kBacklogParams = 5;
extern int32_t g_aiBacklogParam[kBacklogParams];
// Every setting 0, as the program starts them: a new game does not find the last one's.
void ResetBacklogParams();
// The two kinds of view whose control a saved game keeps.
constexpr int32_t kBacklogPages = 0;
constexpr int32_t kBacklogScroll = 1;

constexpr int32_t kHistoryViewSlots = 32;
// Where the view lays its entries out: the screen's last row is the newest entry's bottom.
constexpr int32_t kHistoryViewBottom = 599;

// Opens the scrolling view at a level (the background named, or the grey without a name) and
// lays it out at position 0; the total height of the committed entries, 0 when none is
// committed (nothing is made then).
int32_t OpenHistoryView(CGraphicBrunch* icons, const char* background, uint32_t level);
// Lays the view out for a scroll position (0: the newest entry at the bottom). 0 when nothing is
// committed, the position is negative or lies beyond the entries, or a line cannot be made.
uint32_t LayoutHistoryView(int32_t position, CGraphicBrunch* icons);
void CloseHistoryView();
// Forgets the entries whose sprite something else deleted, taking them out of the choice set
// first, so that neither the set nor the next layout reaches a freed sprite.
void ForgetDeletedHistorySprites(CGraphicBrunch* icons);
bool IsHistoryViewOpen();

// The page form: the newest committed entry, the next newer, the next older, or the entry n
// places older than the newest; 0 when there is none or its boxes cannot be made.
uint32_t ShowNewestHistory();
uint32_t ShowNextHistory();
uint32_t ShowPrevHistory();
uint32_t ShowHistoryBack(int32_t n);
uint32_t FreeHistoryPage();
// The page boxes' ids; -1 when there is none.
int32_t HistoryPageNameBox();
int32_t HistoryPageMessageBox();

}  // namespace engine
