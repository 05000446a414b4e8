#include "common/pausable_timer.h"

#include "platform/os/clock.h"

namespace engine {

uint32_t PausableTimer::ResetTimer() {
    dwStart = platform::TimeMs();
    dwElapsed = 0;
    dwPauseStart = 0;
    bPaused = false;
    return dwStart;
}

uint32_t PausableTimer::GetTimerElapsed() {
    if (!bPaused) dwElapsed = platform::TimeMs() - dwStart;
    return dwElapsed;
}

void PausableTimer::PauseTimer(uint8_t pause) {
    if (pause != 0 && !bPaused) {
        // The elapsed time is taken at the pause, so that it holds while the timer stands.
        dwPauseStart = platform::TimeMs();
        dwElapsed = dwPauseStart - dwStart;
        bPaused = true;
    } else if (pause == 0 && bPaused) {
        dwStart += platform::TimeMs() - dwPauseStart;
        bPaused = false;
    }
}

void PausableTimer::ShiftTimer(uint32_t ms) {
    dwStart += ms;
}

}  // namespace engine
