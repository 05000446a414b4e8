// The sample game's timeline routine, run by the interpreter on the software renderer's frames:
// the figure ends exactly where the frames composed for the end-to-end test put it.
#include <gtest/gtest.h>

#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "platform/os/fake_clock.h"
#include "script/script_timelines.h"
#include "script/wait_modes.h"
#include "support/graphics_scene.h"
#include "support/sample_game_graphics.h"
#include "support/sample_game_timelines.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using namespace testsupport;

std::vector<uint32_t> Canvas() {
    const uint32_t* pixels = g_pWindowCanvas->pixels;
    return std::vector<uint32_t>(pixels, pixels + size_t(kScreenWidth) * kScreenHeight);
}

TEST(SampleTimeline, TheFigureEndsWhereTheComposedFrameShowsIt) {
    platform::ScopedFakeClock clock(0xFFFFFF00u);
    SoftGraphics graphics;
    WriteSampleGraphics(graphics.ProgramFolder());
    ASSERT_TRUE(graphics.Start());
    StartTimelines();
    g_dwSystemFlags.fetch_or(kSystemFlagEffects);
    RecordingScriptHost host;

    SampleScenario s;
    AppendTimelineSection(s);
    s.code.Call("timeline_after_click").Halt();
    s.code.Append(s.routines);
    LoadScript(s.code.Build(), s.files.Build());
    const RunResult run = RunScript();
    ASSERT_EQ(run.mode, WAIT_TIMELINE);
    float x0 = 0, y0 = 0;
    GetObjectPosition(Object(kSampleTimelineId), &x0, &y0);

    // The game thread's turns: a tick and a frame every 33 ms until the timeline has ended.
    int turns = 0;
    while (!g_pAnimManager->Tick(platform::TimeMs()) && turns < 100) {
        DrawFrame();
        clock->Advance(33);
        ++turns;
    }
    EXPECT_EQ(turns, (kSampleTimelineMs + 32) / 33);
    DrawFrame();
    GraphicObject* figure = Object(kSampleTimelineId);
    float x = 0, y = 0;
    GetObjectPosition(figure, &x, &y);
    EXPECT_EQ(x, x0 + kSampleTimelineMoveX);
    EXPECT_EQ(y, y0 + kSampleTimelineMoveY);
    EXPECT_EQ(GetObjectAlpha(figure), 255 + kSampleTimelineFade);
    EXPECT_EQ(GetObjectZoomX(figure), 100.0f + kSampleTimelineZoom);
    const std::vector<uint32_t> played = Canvas();

    DeleteAllTimelines();
    ShutdownGraphics();
    ASSERT_TRUE(graphics.Start());
    PlaceSampleTimelineEnd();
    DrawFrame();
    EXPECT_TRUE(Canvas() == played);
}

}  // namespace
