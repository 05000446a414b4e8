// The CPU time of one full frame of the sample game's busiest scene, on each renderer: the
// Direct3D renderer on the device layer (what the program takes by itself) and the software
// renderer (/B).
//
//   build/release/bench/bench_sample_frame --benchmark_repetitions=7
//       --benchmark_report_aggregates_only=true   (one line)
//
// The scene is the question the game asks at the third click, when everything it shows is on
// the screen at once: the background, the two sprites (one moved, the other changed by the
// first click), the timeline's figure where its timeline leaves it (moved, faded, shrunk), the
// animated star at rest (its program has ended), and the two choice lines with their text
// (the Direct3D renderer has no glyph back end yet, so there the lines show without it). It is
// built in this process with the graphics core's, the text engine's and the choice list's own
// calls from the sample game's own files, as the frame tests compose the game's pictures.
//
// Each frame is the renderer's whole frame step (DrawFrame: updates, clear, every object and
// the glyph passes, the end-of-frame sweep), drawn afresh: the scene is noted as changed before
// each, so the shortcut that keeps a still frame never applies. Presenting the frame is not
// counted. Rendering runs on the calling thread, so CPU time is the frame's cost. Measure the
// release build on a quiet machine and say the load (`uptime`) with the figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "support/d3d_renderer_host.h"
#include "support/sample_game_anime.h"
#include "support/sample_game_controls.h"
#include "support/sample_game_graphics.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "text/choice_list.h"
#include "text/text_engine.h"

namespace {

void ComposeBusiestSampleFrame(benchmark::State& state, bool direct3d) {
    testsupport::TempFolders folders;
    testsupport::WriteSampleGame(folders.ProgramFolder());
    testsupport::MapDrivesTo(folders);
    std::unique_ptr<testsupport::D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<testsupport::D3DRendererHost>();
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
    std::unique_ptr<engine::CTextBrunch> question = testsupport::ShowSampleQuestion();
    // The first frame loads the pictures (and makes their textures); the measured ones reuse
    // them, as the game's frames do.
    engine::DrawFrame();
    if (question->LineCount() != 2) state.SkipWithError("the question has no lines");

    for (auto _ : state) {
        engine::NoteSceneChanged();
        engine::DrawFrame();
    }
    state.counters["objects"] = double(engine::g_nObjects);

    question.reset();
    engine::TermTextEngine();
    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
}

BENCHMARK_CAPTURE(ComposeBusiestSampleFrame, direct3d_on_device, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComposeBusiestSampleFrame, software, false)->Unit(benchmark::kMicrosecond);

}  // namespace
