// The message window's text and marks kept aside and put back: the text of the first visible
// name box and message box of the five slots, and whether the window's frame (priority 13) and
// the click mark (priority 19) were shown. Nothing in the engine calls these yet: they stand
// ready for a screen that covers the window and gives it back as it was. Game thread only.
#pragma once

#include <cstdint>

namespace engine {

// Keeps the window aside, letting go of what was kept before. 1 when a visible message box was
// found; 0 (no text kept) otherwise.
uint32_t SaveMessageWindowState();
// Shows the frame and the click mark again when they were shown, and puts the kept text back
// into the boxes it came from, the cursor where it stood.
void RestoreMessageWindowState();

}  // namespace engine
