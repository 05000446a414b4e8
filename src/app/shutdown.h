// The quit question and the process's end.
#pragma once

#include <cstdint>

namespace engine {

class MainWindow;

// Asks the player whether to quit, with the game thread paused around the question; on OK the
// game thread is asked to close the game. 1 when the player answered OK, else 0. UI thread.
uint32_t ConfirmQuit(MainWindow& window);

}  // namespace engine
