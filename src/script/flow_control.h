// State kept by the flow-control commands.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t kSaveCommentBytes = 256;
inline constexpr uint32_t kCalendarWords = 8;

// The comment of the game state, zero-terminated Shift-JIS; kept in saved games.
extern char g_szSaveComment[kSaveCommentBytes];
// The story's calendar: year, month, day, weekday (0 = Sunday), hour, minute, second or
// period of the day, unused.
extern int32_t g_aiGameCalendar[kCalendarWords];
// From this time on the timed-click command posts a click.
extern uint32_t g_dwTimedClickTime;

void ResetFlowControlState();

}  // namespace engine
