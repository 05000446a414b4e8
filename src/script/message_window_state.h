// The message window's text and marks kept aside and put back: the first visible name and
// message boxes' text, and whether the window's frame and the click mark were shown.
// Game thread only.
#pragma once

#include <cstdint>

namespace engine {

// 1 when a visible message box was found and kept; 0 (nothing kept) otherwise.
uint32_t SaveMessageWindowState();
// Shows the frame and the click mark again when they were shown, and puts the kept text back
// into the boxes it came from.
void RestoreMessageWindowState();

}  // namespace engine
