// What the SDL pieces of the window layer share among themselves.
#pragma once

#include <SDL.h>

namespace platform {

// The SDL window of the main window while it exists (owner of message boxes, target of
// display-mode changes); null otherwise. UI thread.
SDL_Window* MainSdlWindow();

// Whether the window system may run on the video driver SDL picked. SDL falls back to drivers
// that show nothing (offscreen, dummy) when there is no display; those are taken only when
// the caller named them in SDL_VIDEODRIVER (asked_for: its value, a comma-separated list, or
// null), as tests do, so that the engine never runs unseen by mistake.
bool AcceptsVideoDriver(const char* picked, const char* asked_for);

}  // namespace platform
