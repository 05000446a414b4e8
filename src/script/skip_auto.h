// Skipping and auto mode, the auto-advance wait of a message, and the click mark.
//
// Skipping runs through text without waiting; auto mode advances by itself after a wait. Both
// are game-wide states switched by skip and auto buttons, the Ctrl key, the window's menu
// command and script commands; neither is saved. The two state machines also keep the look of
// the bound skip and auto buttons in step.
#pragma once

#include <cstdint>

namespace engine {

// Bits of g_dwInputFlags (common/main_window_link.h).
inline constexpr uint32_t kSkipAll = 0x1;
inline constexpr uint32_t kSkipRead = 0x2;       // also the window's menu command
inline constexpr uint32_t kSkipCtrl = 0x4;       // Ctrl held, every turn
inline constexpr uint32_t kSkipSources = 0xF;    // any set: skipping
inline constexpr uint32_t kSkipReadHold = 0x40;  // read skipping resumes at the next read message
inline constexpr uint32_t kSkipAllHold = 0x80;
inline constexpr uint32_t kSkipHoldMarkers = 0xF0;
inline constexpr uint32_t kAutoMode = 0x800;

// Skip kinds (the values of skip buttons) and the auto button's value.
inline constexpr uint32_t SKIP_READ = 0xFFFF0001u;
inline constexpr uint32_t SKIP_READ_HOLD = 0xFFFF0002u;
inline constexpr uint32_t SKIP_ALL = 0xFFFF0003u;
inline constexpr uint32_t SKIP_ALL_HOLD = 0xFFFF0004u;
inline constexpr uint32_t AUTO_TOGGLE = 0xFFFF0101u;

// The layers of the skip and auto indicators and of the click mark.
inline constexpr int32_t kSkipIndicatorPriority = 17;
inline constexpr int32_t kAutoIndicatorPriority = 18;
inline constexpr int32_t kClickMarkPriority = 19;

// 1 while the current message is unread.
extern uint32_t g_bAtUnreadText;

bool IsSkipping();
bool IsAutoMode();

// Puts the click mark of the given file on its layer; the object's id, 0 when the file has no
// name.
uint32_t AddClickMark(uint32_t file);

// Codes: 0 reset (arg: at unread text), 1 bound group (arg: the group's handle), 2 item, 3
// kind (0 also unbinds), 4 a click stops read or all skipping, 5 stop, 7 stop unless held, 8
// a command stops, 9 a read message (arg 0: now unread...), 10 an unread message, the skip
// kinds (or 11 to 14) start skipping, 15 brings the button's look in step.
uint32_t SetSkipState(uint32_t code, uintptr_t arg);
// Codes: 0 reset, 1 and 2 bound group and item, 3 kind, 4 the auto-wait setting (arg & 15),
// 5 off, 6 or AUTO_TOGGLE on, 7 brings the button's look in step.
void SetAutoState(uint32_t code, uintptr_t arg);

// The auto-advance wait of the current level (its wait length and start): code 0 reset after
// an advance, 1 a new message (voice length in ms, 0 for none; characters shown), 2 text added
// to it, 4 recompute (every turn of a click wait in auto mode).
void SetAutoWait(uint32_t code, uint32_t voice_ms, uint32_t chars);
void SetAutoWaitStepped(uint32_t code, uint32_t voice_ms, uint32_t chars);
// The auto-advance time of a timed wait without a length of its own: the setting x 100 ms.
uint32_t GetAutoWaitSetting();

// show != 0: the click mark (the auto-mode one in auto mode) replaces every object of its
// layer; show 0: the first object of the layer goes. Returns the new object's id, else 0.
uint32_t ReloadClickMark(int show);
// A click mark being shown is shown again in the look of the current mode.
uint32_t RefreshClickMark();

// The binding and wait state of a new game.
void ResetSkipAutoState();

}  // namespace engine
