// Messages posted to the game thread, with the layouts of their window-message origins, and
// the wait modes of the game thread.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t GM_CLOSE = 0x500;
inline constexpr uint32_t GM_TOGGLE_FULLSCREEN = 0x501;
inline constexpr uint32_t GM_PAUSE = 0x502;
inline constexpr uint32_t GM_PING = 0x505;
inline constexpr uint32_t GM_MOUSEMOVE = 0x510;
inline constexpr uint32_t GM_LBUTTONDOWN = 0x511;
inline constexpr uint32_t GM_LBUTTONUP = 0x512;
inline constexpr uint32_t GM_MBUTTONDOWN = 0x513;
inline constexpr uint32_t GM_MBUTTONUP = 0x514;
inline constexpr uint32_t GM_RBUTTONDOWN = 0x515;
inline constexpr uint32_t GM_RBUTTONUP = 0x516;
inline constexpr uint32_t GM_KEYDOWN = 0x517;
inline constexpr uint32_t GM_MOUSEWHEEL = 0x518;
inline constexpr uint32_t GM_XBUTTONUP = 0x519;

// Values of dwGameMode: 0 while the interpreter runs, else what the game thread waits for.
inline constexpr uint32_t WAIT_NONE = 0;
inline constexpr uint32_t WAIT_CLICK = 1;
inline constexpr uint32_t WAIT_TIME = 2;
inline constexpr uint32_t WAIT_TEXT = 3;
inline constexpr uint32_t WAIT_TEXT_CLICK = 4;
inline constexpr uint32_t WAIT_TIMELINE = 5;
inline constexpr uint32_t WAIT_END = 6;
inline constexpr uint32_t WAIT_HALT = 7;
inline constexpr uint32_t WAIT_DRAW = 8;
inline constexpr uint32_t WAIT_PRESENT = 9;
inline constexpr uint32_t WAIT_TRANSITION = 10;
inline constexpr uint32_t WAIT_CHOICE = 11;
inline constexpr uint32_t WAIT_STOPWATCH = 12;
inline constexpr uint32_t WAIT_BUTTON = 15;
inline constexpr uint32_t WAIT_BUTTON_ANIM = 17;
inline constexpr uint32_t WAIT_WINDOW_FADE = 18;
inline constexpr uint32_t WAIT_CHOICE_HIDDEN = 19;

}  // namespace engine
