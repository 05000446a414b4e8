// One frame of a full-screen rule transition beside one of the reference scene, on each renderer:
// the Direct3D renderer on the device layer and the software renderer (/B).
//
//   build/release/bench/bench_transition_frame --benchmark_repetitions=7
//       --benchmark_report_aggregates_only=true
//
// The reference scene is bench/d3d_reference_scene.cpp's, made of the engine's own graphic
// objects here: an opaque 800 x 600 background, three 400 x 600 alpha-blended figures, an
// 800 x 150 translucent message window and 60 glyph-sized pictures of 28 x 28, drawn afresh
// each time as DrawFrame draws them. The transition frame is one step of a rule transition
// from that scene to a full-screen picture through a diagonal rule image, half-way through
// (each step a frame's time, 33 ms, from the one before): on the Direct3D renderer the two
// screens mixed through the rule where the step changed them, the tiles that changed filled
// and all twelve drawn; on the software renderer the mixed picture copied into the window.
// Presenting is not counted. The Direct3D frames are drawn by as many threads as the machine
// offers, as the program draws them: wall time per frame, with the process's CPU time beside it.
// Measure the release build on a quiet machine and give the processor (`lscpu`) and the load
// (`uptime`) with the figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "effects/transition_hooks.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/still_frame.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"
#include "support/transition_scene.h"

namespace {

using testsupport::EpOfPixels;

constexpr uint32_t kDuration = 1000;
constexpr uint32_t kFrameMs = 33;
constexpr int kGlyphs = 60;

// The reference scene's pictures (bench/d3d_reference_scene.cpp).
uint32_t BackgroundPixel(uint32_t x, uint32_t y) {
    return 0xFF000000u | ((x * 255 / 799) << 16) | ((y * 255 / 599) << 8) | ((x ^ y) & 0xFF);
}

uint32_t FigurePixel(uint32_t tint, uint32_t x, uint32_t y) {
    const double dx = (double(x) - 200) / 150.0, dy = (double(y) - 330) / 280.0;
    const double d = (std::sqrt(dx * dx + dy * dy) - 1.0) * 150.0;
    const int a = d <= -3 ? 255 : d >= 3 ? 0 : static_cast<int>((3 - d) * 255 / 6);
    return (uint32_t(a) << 24) | ((tint & 0xFFFFFFu) ^ ((x * y) & 0x3F));
}

uint32_t GlyphPixel(int cell, uint32_t x, uint32_t y) {
    const uint32_t v = ((x * 7 + y * 3 + uint32_t(cell)) % 11) < 6 ? 255 : ((x + y) * 9) & 0xFF;
    return v << 24 | 0xFFFFFFu;
}

void WriteReferencePictures(const testsupport::ImageStoreFolder& folder) {
    folder.WriteGraph("ref_back.epa", EpOfPixels(800, 600, BackgroundPixel));
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t tint = 0x3060A0u + k * 0x402000u;
        folder.WriteGraph("ref_figure" + std::to_string(k) + ".epa",
                          EpOfPixels(400, 600, [tint](uint32_t x, uint32_t y) {
                              return FigurePixel(tint, x, y);
                          }));
    }
    folder.WriteGraph("ref_window.epa", EpOfPixels(800, 150, [](uint32_t, uint32_t y) {
                          return 0xC0102040u + y / 10;
                      }));
    for (int cell = 0; cell < kGlyphs; ++cell) {
        folder.WriteGraph(
            "ref_glyph" + std::to_string(cell) + ".epa",
            EpOfPixels(28, 28, [cell](uint32_t x, uint32_t y) { return GlyphPixel(cell, x, y); }));
    }
}

void Place(const std::string& name, int32_t priority, float x, float y) {
    engine::SetObjectPosition(
        engine::FindGraphicObject(engine::AddObject(name.c_str(), -1, priority, 0)), x, y, 0);
}

void AddReferenceScene() {
    Place("ref_back", 1, 0, 0);
    for (int k = 0; k < 3; ++k) Place("ref_figure" + std::to_string(k), 4, 200.0f * k, 0);
    Place("ref_window", 11, 0, 450);
    for (int k = 0; k < kGlyphs; ++k) {
        Place("ref_glyph" + std::to_string(k), 12, float(20 + (k % 20) * 38),
              float(470 + (k / 20) * 40));
    }
}

enum class Frame { kReferenceScene, kRuleTransition };

void MeasureFrame(benchmark::State& state, bool direct3d, Frame frame) {
    testsupport::ImageStoreFolder folder;
    WriteReferencePictures(folder);
    testsupport::WriteTransitionPictures(folder.ProgramFolder() / "graph");
    std::unique_ptr<testsupport::D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<testsupport::D3DRendererHost>();
        engine::InstallDirect3DRenderer();
    }
    engine::InstallTransitionHooks();
    const uint32_t renderer = direct3d ? engine::RENDERER_D3D : engine::RENDERER_SOFT;
    if (engine::InitGraphics("reference", renderer) != 1) {
        state.SkipWithError("graphics did not start");
        return;
    }
    AddReferenceScene();
    // The first frame loads the pictures (and makes their textures).
    engine::DrawFrame();

    if (frame == Frame::kReferenceScene) {
        for (auto _ : state) {
            engine::ForgetStillFrame();
            engine::DrawFrame();
        }
    } else {
        engine::AddObject(testsupport::kTransitionNewPicture, -1, 31, 0);
        const uint32_t start =
            engine::StartRuleTransition(testsupport::kTransitionRulePicture, kDuration);
        if (start == 0) state.SkipWithError("the rule transition did not start");
        // Frames a frame's time apart around the middle, where most of the screen is on its
        // way: each mixes again what a step of the running transition does.
        uint32_t frame_time = kDuration / 2;
        for (auto _ : state) {
            frame_time = frame_time == kDuration / 2 ? kDuration / 2 + kFrameMs : kDuration / 2;
            benchmark::DoNotOptimize(engine::StepTransition(start, start + frame_time));
        }
        engine::EndTransition();
    }
    state.counters["objects"] = double(engine::g_nObjects);

    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
    engine::InstallGraphicsHooks({});
}

BENCHMARK_CAPTURE(MeasureFrame, direct3d_reference_scene, true, Frame::kReferenceScene)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(MeasureFrame, direct3d_rule_transition, true, Frame::kRuleTransition)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(MeasureFrame, software_reference_scene, false, Frame::kReferenceScene)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(MeasureFrame, software_rule_transition, false, Frame::kRuleTransition)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
