// The game thread's timeline services: the script's current timeline, ticked in its wait mode
// and shifted after a pause, and the shake timeline, ticked on every turn while it runs.
#include "script/engine_services.h"
#include "script/script_timelines.h"

namespace engine {

bool EngineServices::HasTimeline() {
    return g_pAnimManager != nullptr;
}

bool EngineServices::TickTimeline(uint32_t now) {
    return !g_pAnimManager || g_pAnimManager->Tick(now) != 0;
}

void EngineServices::ShiftTimelineTimes(uint32_t ms) {
    // The shake timeline is endless and keeps no time worth shifting.
    if (g_pAnimManager) g_pAnimManager->ShiftTimes(ms);
}

void EngineServices::DeleteTimeline() {
    DeleteScriptTimeline();
}

bool EngineServices::TickVibration(uint32_t now) {
    return TickVibrateTimeline(now);
}

void EngineServices::DeleteTimelines() {
    DeleteAllTimelines();
}

}  // namespace engine
