// The backlog loop: the player reads the earlier lines again and replays their voices.
//
// The scenario writes the backlog as a block of commands after the open command. The open
// command raises the script level by one, hides the message window, opens the history's view
// and runs a turn loop of its own inside that one command: it runs the block with its own wait
// mode, draws and paces frames, and routes input to the input handlers and button groups of the
// new level, to the voice choices of the view and to the backlog's slider. The block's handlers
// move the view and end the loop with the backlog commands, which hand the loop these wait
// modes. When the loop ends, the level and the window come back and the script goes on where
// the block stopped. Game thread only.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t WAIT_BACKLOG_MESSAGE = 0x64;  // a MESSAGE holds the block on itself
inline constexpr uint32_t WAIT_BACKLOG_FORWARD = 0x65;  // toward the newest entry
inline constexpr uint32_t WAIT_BACKLOG_BACK = 0x66;     // toward older entries
inline constexpr uint32_t WAIT_BACKLOG_CLOSE = 0x6B;

// How a backlog run ended when it did not end normally.
inline constexpr uint32_t kBacklogNothingToShow = 2;  // also: no room for the voice choices
inline constexpr uint32_t kBacklogStackFull = 3;
inline constexpr uint32_t kBacklogScriptFailed = 4;
inline constexpr uint32_t kBacklogCloseRequest = 0x500;

// 1 while the backlog loop runs for the open command; the backlog commands act only then.
extern uint32_t g_bInBacklog;

// The view's kinds.
inline constexpr int32_t BACKLOG_PAGES = 0;
inline constexpr int32_t BACKLOG_SCROLL = 1;  // and any other value but 0

// Runs the backlog for the block at ip. The position the script goes on at, or null when the
// game ends (or, with *error_code kBacklogCloseRequest, when a close request came); *error_code
// is written only when the run ends abnormally. When a load in the block ended the run, the
// loaded game goes on at the position returned with the effects the load left in *effect_mode.
const uint32_t* RunBacklog(int32_t kind, const uint32_t* ip, uint32_t* error_code,
                           uint32_t* effect_mode);

// A load is about to replace the running game: the backlog that runs ends first, its views
// closed while what they show is still theirs, and its loop leaves as soon as the command that
// loads returns, so that the loaded game goes on in the story's own loop. Nothing while no
// backlog runs.
void EndBacklogForLoad();

// True while a backlog loop runs (also after the block let go of the backlog commands).
bool IsBacklogRunning();

// The page view's graphics (priority 16) and button group shown or hidden.
void ShowBacklogPage(uint32_t show);

// Replays the voices of the history entry under the cursor, at the centre, over the voices
// that play.
void ReplayCursorHistoryVoices();

}  // namespace engine
