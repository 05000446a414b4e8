// The sample game's timeline: after each click a third figure is shown in the middle of the
// screen, and a timeline moves it up and to the right, fades it and shrinks it while the game
// waits for it to end.
#pragma once

#include <cstdint>

#include "support/sample_game_scenario.h"

namespace testsupport {

inline constexpr int32_t kSampleTimelineId = 120;
inline constexpr int32_t kSampleTimelineSlot = 3;
inline constexpr int32_t kSampleTimelineMs = 400;
// The move, the alpha change and the zoom change the timeline makes. Start and end positions
// lie within a factor of two of each other, so that the float steps land exactly on the end.
inline constexpr int32_t kSampleTimelineMoveX = 120;
inline constexpr int32_t kSampleTimelineMoveY = -100;
inline constexpr int32_t kSampleTimelineFade = -96;
inline constexpr int32_t kSampleTimelineZoom = -40;

// The routine the click loop calls after each click.
void AppendTimelineSection(SampleScenario& scenario);

// Shows the figure where the timeline leaves it, with the graphics core's own calls (graphics
// started, the sample game's pictures reachable), for the frames the tests compose.
void PlaceSampleTimelineEnd();

}  // namespace testsupport
