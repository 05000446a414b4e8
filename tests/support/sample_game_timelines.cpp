/*
 * Appends a per-click routine that loads a figure and runs a timeline that moves, fades and zooms
 * it. It also places that figure directly at the timeline's end state, for reference frames. Both
 * paths read the same constants, so a composed frame shows what the routine leaves behind.
 */
#include "support/sample_game_timelines.h"

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/sample_game_graphics.h"

namespace testsupport {
namespace {

constexpr uint32_t kLoadSprite = 0x04000004;
constexpr uint32_t kNewTimeline = 0x04010001;
constexpr uint32_t kRunTimeline = 0x04010103;
constexpr uint32_t kMoveLong = 0x04010206;
constexpr uint32_t kFade = 0x04010504;
constexpr uint32_t kZoom = 0x04010604;

}  // namespace

// The routine loads the sprite, opens a new timeline, adds three tracks numbered 0, 1 and 2, then
// runs it for kSampleTimelineMs.
void AppendTimelineSection(SampleScenario& s) {
    const uint32_t figure = s.files.Add(kSampleLeftSprite);
    const uint32_t id = Imm(kSampleTimelineId);
    s.routines.Label("timeline_after_click")
        .Emit(kLoadSprite, {id, figure, Imm(kSampleTimelineSlot)})
        .Emit(kNewTimeline)
        .Emit(kMoveLong, {Imm(0), id, Imm(kSampleTimelineMoveX), Imm(kSampleTimelineMoveY),
                          Imm(kSampleTimelineMs)})
        // The short forms span the whole run.
        .Emit(kFade, {Imm(1), id, Imm(kSampleTimelineFade)})
        .Emit(kZoom, {Imm(2), id, Imm(kSampleTimelineZoom)})
        .Emit(kRunTimeline, {Imm(kSampleTimelineMs), Imm(0)})
        .Return();
    s.after_click.push_back("timeline_after_click");
}

void PlaceSampleTimelineEnd() {
    engine::GraphicObject* figure = engine::FindGraphicObject(
        engine::AddObjectRel(kSampleLeftSprite, kSampleTimelineSlot, kSampleTimelineId, 0));
    // End state: moved by (120, -100), alpha 255 - 96 = 159, zoom 100 - 40 = 60.
    engine::MoveObjectBy(figure, float(kSampleTimelineMoveX), float(kSampleTimelineMoveY), 0);
    engine::SetObjectAlpha(figure, 255 + kSampleTimelineFade, 0);
    engine::SetObjectZoom(figure, 100.0f + kSampleTimelineZoom, 0);
}

}  // namespace testsupport
