// What the SDL pieces of the window layer share among themselves.
#pragma once

#include <SDL.h>

namespace platform {

// The SDL window of the main window while it exists (owner of message boxes, target of
// display-mode changes); null otherwise. UI thread.
SDL_Window* MainSdlWindow();

}  // namespace platform
