// What a whole-frame benchmark draws with: a program folder of its own holding the reference
// scene's and the effects' pictures, the renderer started with the benchmark's hooks installed
// (Direct3D on the device layer, its bands drawn by the threads the benchmark's workers
// argument gives, or the software renderer), and the reference scene added. Everything is let
// go of when it goes: the effects, the graphics and the hooks.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>

#include "effects/particles.h"
#include "effects/weather.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "heaviest_effects.h"
#include "object_reference_scene.h"
#include "support/d3d_renderer_host.h"
#include "support/temp_folders.h"

namespace benchsupport {

class FrameBenchScene {
public:
    // install: the hooks the frames need (weather, particles, transitions), installed before the
    // graphics start. When they do not start, the benchmark is skipped and Started() is false.
    FrameBenchScene(benchmark::State& state, bool direct3d,
                    std::initializer_list<void (*)()> install) {
        WriteReferenceScenePictures(folders_);
        WriteEffectPictures(folders_);
        testsupport::MapDrivesTo(folders_);
        if (direct3d) {
            device_ = std::make_unique<testsupport::D3DRendererHost>();
            SetDrawingWorkers(*device_, state.range(0));
            engine::InstallDirect3DRenderer();
        }
        for (void (*hooks)() : install) hooks();
        if (engine::InitGraphics("bench",
                                 direct3d ? engine::RENDERER_D3D : engine::RENDERER_SOFT) != 1) {
            state.SkipWithError("graphics did not start");
            return;
        }
        AddReferenceScene();
        started_ = true;
    }
    ~FrameBenchScene() {
        engine::ClearAllParticles();
        engine::ClearAllWeather();
        engine::ShutdownGraphics();
        engine::SetDirect3DBackEnd(nullptr);
        engine::InstallGraphicsHooks({});
    }
    FrameBenchScene(const FrameBenchScene&) = delete;
    FrameBenchScene& operator=(const FrameBenchScene&) = delete;

    bool Started() const { return started_; }
    const testsupport::TempFolders& Folders() const { return folders_; }

private:
    testsupport::TempFolders folders_;
    std::unique_ptr<testsupport::D3DRendererHost> device_;
    bool started_ = false;
};

}  // namespace benchsupport
