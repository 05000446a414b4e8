// The game thread's services of the text engine: its start with the markup's view of the game
// variables, and its end.
#pragma once

#include <cstdint>

namespace engine {

// Lets the message markup print game variables (bank 1), then starts the text engine.
void StartTextEngineForGame();
void StopTextEngineForGame();

}  // namespace engine
