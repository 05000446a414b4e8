// The particle commands' run-ahead, shared out over the game thread's turns.
#pragma once

#include <cstdint>

namespace engine {

// The start and advance commands run the particles ahead by a frame count from the script,
// and each emitter frame walks the emitter's 1024 particles: a large count would keep the game
// thread from its queue for minutes, and the quit question gives up on a thread that does not
// answer within half a second. So the command runs one share of the frames, and the game
// thread one share in each later turn before the next command runs (ExecNextCommand): the
// particles end as one run would leave them, and the thread answers its queue between shares.
// A share of 1024 emitter frames takes a few milliseconds.
inline constexpr int64_t kParticleRunAheadFramesPerTurn = 1024;

// One share of the run-ahead a command asked for; true while some is left after it.
bool ContinueParticleRunAheadShare();

}  // namespace engine
