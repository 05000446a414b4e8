// The CPU time of one frame of a full-screen rule transition beside that of the reference
// scene, on each renderer: the Direct3D renderer on the device layer and the software
// renderer (/B).
//
//   build/release/bench/bench_transition_frame --benchmark_repetitions=7
//       --benchmark_report_aggregates_only=true
//
// The reference scene is the sample game's busiest frame (bench/sample_frame.cpp): the
// background, the sprites, the animated star at rest, a branch's picture with its slider, the
// message window with the click mark, the speaker's name and the longest line, drawn afresh
// each time as DrawFrame draws it. The transition frame is one step of a rule transition from
// that scene to a full-screen picture through the diagonal rule image, half-way through: on the
// Direct3D renderer the two screens mixed through the rule into the twelve tiles and the tiles
// drawn; on the software renderer the old screen copied into the window and the new one mixed
// over it. Presenting is not counted. Measure the release build on a quiet machine and give the
// processor (`lscpu`) and the load (`uptime`) with the figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/transition_hooks.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "support/d3d_renderer_host.h"
#include "support/sample_game_anime.h"
#include "support/sample_game_controls.h"
#include "support/sample_game_graphics.h"
#include "support/sample_game_messages.h"
#include "support/sample_game_scenario.h"
#include "support/temp_folders.h"
#include "support/transition_scene.h"
#include "support/window_sample_game.h"
#include "text/slider.h"
#include "text/text_engine.h"

namespace {

constexpr uint32_t kDuration = 1000;

enum class Frame { kReferenceScene, kRuleTransition };

void MeasureFrame(benchmark::State& state, bool direct3d, Frame frame) {
    testsupport::TempFolders folders;
    testsupport::WriteSampleGame(folders.ProgramFolder());
    testsupport::MapDrivesTo(folders);
    std::unique_ptr<testsupport::D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<testsupport::D3DRendererHost>();
        engine::InstallDirect3DRenderer();
    }
    engine::InstallTransitionHooks();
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
    // The first frame loads the pictures (and makes their textures and glyphs).
    engine::DrawFrame();

    if (frame == Frame::kReferenceScene) {
        for (auto _ : state) {
            engine::NoteSceneChanged();
            engine::DrawFrame();
        }
    } else {
        engine::AddObject(testsupport::kTransitionNewPicture, -1, 31, 0);
        const uint32_t start =
            engine::StartRuleTransition(testsupport::kTransitionRulePicture, kDuration);
        if (start == 0) state.SkipWithError("the rule transition did not start");
        for (auto _ : state) {
            benchmark::DoNotOptimize(engine::StepTransition(start, start + kDuration / 2));
        }
        engine::EndTransition();
    }

    slider.reset();
    engine::TermTextEngine();
    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
}

BENCHMARK_CAPTURE(MeasureFrame, direct3d_reference_scene, true, Frame::kReferenceScene)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeasureFrame, direct3d_rule_transition, true, Frame::kRuleTransition)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeasureFrame, software_reference_scene, false, Frame::kReferenceScene)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeasureFrame, software_rule_transition, false, Frame::kRuleTransition)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
