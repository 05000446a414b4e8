// The script's two timelines: the current one that the track, scene and effect commands build
// and run, and the endless shake timeline of the effect commands. Both belong to the game
// thread.
#pragma once

#include <cstdint>

#include "effects/timeline.h"

namespace engine {

extern AnimManager* g_pAnimManager;
extern AnimManager* g_pVibrateTimeline;

// Deletes the current timeline (every unfinished step ends with its final value) and makes a
// new empty one in absolute mode; null, and no timeline, when it cannot be made.
AnimManager* NewScriptTimeline();
void DeleteScriptTimeline();
// Both timelines (loading a game, the end of the game).
void DeleteAllTimelines();
// One turn of the shake timeline: true when it has ended (or there is none); it is then gone.
bool TickVibrateTimeline(uint32_t now);

// Joins the timelines to the engine: every graphic object made from now on counts the steps
// that act on it, and the steps reach the text engine's boxes. No timeline is left over.
void StartTimelines();

}  // namespace engine
