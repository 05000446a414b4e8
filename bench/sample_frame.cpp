// One full frame of the sample game's busiest scene, on each renderer: the
// Direct3D renderer on the device layer (what the program takes by itself) and the software
// renderer (/B), each beside the reference scene (bench/object_reference_scene.h) in the same run,
// so that later effects can be held to it. The "call_by_call" figures are the same frames with
// the device drawing each call at once instead of band by band.
//
//   build/release/bench/bench_sample_frame --benchmark_repetitions=7
//       --benchmark_report_aggregates_only=true   (one line)
//
// The scene is the story at the third click, once the question is answered, when most of what
// the game shows is on the screen at once: the background, the two sprites (one moved, the
// other changed by the first click), the animated star at rest (its program has ended), the
// first branch's picture and the settings screen's music-volume slider, the message window at
// the end of its fade with the click mark, the speaker's name and the longest line (two rows).
// It is built in this process with the graphics core's, the text engine's and the slider's own
// calls from the sample game's own files, as the frame tests compose the game's pictures, and
// drawn with the system's fonts, as the program draws it.
//
// Each frame is the renderer's whole frame step (DrawFrame: updates, clear, every object and
// the glyph passes, the end-of-frame sweep), drawn afresh: the kept frame is forgotten before
// each, so the shortcut that keeps a still frame never applies. The "still" figures are the
// same frame step when nothing changed: what deciding to keep the frame costs (the record of
// the scene made and compared). Presenting the frame is not counted. The Direct3D frames are drawn
// by as many threads as the machine offers, as the program draws them: wall time per frame, with
// the process's CPU time beside it. Measure the release build on a quiet machine and say the
// load (`uptime`) with the figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "graphics/still_frame.h"
#include "object_reference_scene.h"
#include "support/d3d_renderer_host.h"
#include "support/sample_game_anime.h"
#include "support/sample_game_controls.h"
#include "support/sample_game_graphics.h"
#include "support/sample_game_messages.h"
#include "support/sample_game_scenario.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "text/slider.h"
#include "text/text_engine.h"

namespace {

// banded: the device draws each frame band by band (false: each call at once, as before).
void ComposeBusiestSampleFrame(benchmark::State& state, bool direct3d, bool still,
                               bool banded = true) {
    testsupport::TempFolders folders;
    testsupport::WriteSampleGame(folders.ProgramFolder());
    testsupport::MapDrivesTo(folders);
    std::unique_ptr<testsupport::D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<testsupport::D3DRendererHost>();
        device->Config().bandedFrames = banded;
        device->ApplyConfig();
        engine::InstallDirect3DRenderer();
    }
    const uint32_t renderer = direct3d ? engine::RENDERER_D3D : engine::RENDERER_SOFT;
    if (engine::InitGraphics("sample", renderer) != 1) {
        state.SkipWithError("graphics did not start");
        return;
    }
    engine::InitTextEngine();
    testsupport::AddSampleSprites(true);
    testsupport::AddSampleAnimationAtRest();
    std::unique_ptr<engine::CScrollBar> slider =
        testsupport::ShowSampleBranch(1, testsupport::kSampleBgmVolume);
    testsupport::ShowSampleMessageLine(testsupport::kSampleLines - 1, true);
    // The first frame loads the pictures (and makes their textures and glyphs); the measured
    // ones reuse them, as the game's frames do.
    engine::DrawFrame();
    if (!slider->HasRecord()) state.SkipWithError("the slider has no pictures");

    engine::DrawFrame();
    for (auto _ : state) {
        if (!still) engine::ForgetStillFrame();
        engine::DrawFrame();
    }
    state.counters["objects"] = double(engine::g_nObjects);

    slider.reset();
    engine::TermTextEngine();
    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
}

// The reference scene's frame on the same renderer, drawn afresh each time.
void ComposeReferenceFrame(benchmark::State& state, bool direct3d, bool banded = true) {
    testsupport::TempFolders folders;
    benchsupport::WriteReferenceScenePictures(folders);
    testsupport::MapDrivesTo(folders);
    std::unique_ptr<testsupport::D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<testsupport::D3DRendererHost>();
        device->Config().bandedFrames = banded;
        device->ApplyConfig();
        engine::InstallDirect3DRenderer();
    }
    if (engine::InitGraphics("bench", direct3d ? engine::RENDERER_D3D : engine::RENDERER_SOFT) !=
        1) {
        state.SkipWithError("graphics did not start");
        return;
    }
    benchsupport::AddReferenceScene();
    engine::DrawFrame();
    for (auto _ : state) {
        engine::ForgetStillFrame();
        engine::DrawFrame();
    }
    state.counters["objects"] = double(engine::g_nObjects);
    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
}

BENCHMARK_CAPTURE(ComposeReferenceFrame, direct3d_reference, true)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeReferenceFrame, direct3d_reference_call_by_call, true, false)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeReferenceFrame, software_reference, false)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeBusiestSampleFrame, direct3d_on_device, true, false)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeBusiestSampleFrame, direct3d_on_device_call_by_call, true, false, false)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeBusiestSampleFrame, software, false, false)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeBusiestSampleFrame, direct3d_still, true, true)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeBusiestSampleFrame, software_still, false, true)
    ->Apply(benchsupport::WallAndCpuTime);

}  // namespace
