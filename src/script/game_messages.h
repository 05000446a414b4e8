// Messages posted to the game thread, with the layouts of their window-message origins.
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

}  // namespace engine
