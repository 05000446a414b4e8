// A millisecond stopwatch on the engine clock that can be paused and shifted.
#pragma once

#include <cstdint>

namespace engine {

class PausableTimer {
public:
    // Starts from now, running; returns the start time.
    uint32_t ResetTimer();
    // The time since the start, less the paused time; while paused, the time at the pause.
    uint32_t GetTimerElapsed();
    // Pauses a running timer or resumes a paused one; any other call changes nothing.
    void PauseTimer(uint8_t pause);
    // Moves the start later, so the elapsed time shrinks by ms.
    void ShiftTimer(uint32_t ms);

private:
    uint32_t dwStart = 0;
    uint32_t dwElapsed = 0;
    uint32_t dwPauseStart = 0;
    bool bPaused = false;
};

}  // namespace engine
