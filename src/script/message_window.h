// The message window and its slots.
//
// The window is no object of its own: it is the graphics on priorities 11 to 14 (loaded by the
// window commands), the text boxes of the five message slots, the button group shown with the
// window, the choice list, the click mark (priority 19) and the wait gauge. ShowMessageWindow
// shows or hides them together, optionally remembering what was visible and bringing it back;
// WindowFade fades the window out on the script's timeline.
#pragma once

#include <cstdint>

namespace engine {

struct TextBox;
struct WaitGauge;

inline constexpr int kMessageSlots = 5;
inline constexpr int32_t kNoTextBox = -1;
inline constexpr uint32_t kMessageFlagAppend = 1;

// Text-box ids of each slot's name and message box (kNoTextBox: none). Kept in saved games.
extern int32_t g_aiNameTextId[kMessageSlots];
extern int32_t g_aiMessageTextId[kMessageSlots];
// Bit 0: the message commands append to the slot's message box. Kept in saved games.
extern uint32_t g_dwMessageFlags;
// The button-group slot (1 to 31) shown and hidden with the window; 0 none. Kept in saved
// games.
extern int32_t g_iWindowButtonSlot;
// The one wait gauge, null when none.
extern WaitGauge* g_pWaitGauge;

// Window state.
extern uint32_t g_bMessageWindowShown;

// The message-window globals of a new game: empty slots, no append mode, nothing remembered.
void ResetMessageWindowState();

// The text box of a slot's id, null for kNoTextBox or an id no box has.
TextBox* SlotTextBox(int32_t id);

// show 1 shows, 0 hides. With restore, a hide remembers which slot boxes were visible and
// whether a click mark stood, and a show brings that back (nothing happens when the window was
// hidden at the last remembering hide).
void ShowMessageWindow(uint32_t show, uint32_t restore);
// mode 0 resets the fade state, 1 starts a fade-out over ms on the script's timeline (the
// caller made it new and starts it), 2 ends it (the window's alphas come back).
void WindowFade(uint32_t mode, uint32_t ms);

// Puts the text of the slots whose message box is visible on the clipboard, slot by slot: the
// name box's text first (with_name, when that box is visible), then the message, then CR LF
// (line_breaks). At most 259 bytes of Shift-JIS, cut before a character that does not fit.
// No command or key of the engine starts it.
void CopyMessageTextToClipboard(uint8_t with_name, uint8_t line_breaks);

// Clears the text of every existing name and message box of the five slots.
void ClearWindowText();
// Hides every existing name and message box of the five slots.
void HideMessageTextBoxes();

// The wait gauge's steps for the game thread: each does nothing without a gauge.
void StartMessageWaitGauge(uint32_t ms);
void EnableMessageWaitGauge(bool on);
// Destroys the gauge (the end of the game, while graphics still run).
void DestroyMessageWaitGauge();

}  // namespace engine
