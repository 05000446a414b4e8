// The reference scene of d3d_reference_scene.cpp made of graphic objects, for the benchmarks
// that measure a whole frame beside it (the weather and the particles): an opaque 800 x 600
// background, three 400 x 600 alpha-blended figures, an 800 x 150 translucent window and 60
// glyph-sized (28 x 28) pictures over it.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "graphics/graphic_object.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"
#include "support/scenario_assembler.h"
#include "support/temp_folders.h"

namespace benchsupport {

// Writes the scene's pictures and an empty graphic definition file into the program folder.
inline void WriteReferenceScenePictures(const testsupport::TempFolders& folders) {
    using testsupport::EpOfPixels;
    const std::filesystem::path graph = folders.ProgramFolder() / "graph";
    std::filesystem::create_directories(graph);
    testsupport::WriteBytes(folders.ProgramFolder() / "graphic.bin",
                            std::string("MVGraphicDef\0\0\0\0", 16));
    testsupport::WriteBytes(
        graph / "ref_back.epa", EpOfPixels(800, 600, [](uint32_t x, uint32_t y) {
            return 0xFF000000u | (x * 255 / 799) << 16 | (y * 255 / 599) << 8 | ((x ^ y) & 0xFF);
        }));
    for (int k = 0; k < 3; ++k) {
        const uint32_t tint = 0x3060A0u + uint32_t(k) * 0x402000u;
        testsupport::WriteBytes(
            graph / ("ref_figure" + std::to_string(k) + ".epa"),
            EpOfPixels(400, 600, [tint](uint32_t x, uint32_t y) {
                const double dx = (x - 200) / 150.0, dy = (y - 330.0) / 280.0;
                const double d = (std::sqrt(dx * dx + dy * dy) - 1.0) * 150.0;
                const uint32_t a = d <= -3 ? 255 : d >= 3 ? 0 : uint32_t((3 - d) * 255 / 6);
                return a << 24 | ((tint & 0xFFFFFFu) ^ ((x * y) & 0x3F));
            }));
    }
    testsupport::WriteBytes(
        graph / "ref_window.epa",
        EpOfPixels(800, 150, [](uint32_t, uint32_t y) { return 0xC0102040u + y / 10; }));
    testsupport::WriteBytes(
        graph / "ref_glyph.epa", EpOfPixels(28, 28, [](uint32_t x, uint32_t y) {
            return ((x * 7 + y * 3) % 11 < 6 ? 0xFFu : (x + y) * 9 & 0xFFu) << 24 | 0xFFFFFFu;
        }));
}

// Places the scene's objects (graphics started, the pictures written).
inline void AddReferenceScene() {
    using namespace engine;
    const auto place = [](const char* name, int32_t priority, float x, float y) {
        SetObjectPosition(FindGraphicObject(AddObject(name, -1, priority, 0)), x, y, 0);
    };
    place("ref_back", 1, 0, 0);
    for (int k = 0; k < 3; ++k) {
        place(("ref_figure" + std::to_string(k)).c_str(), 4, float(k * 200), 0);
    }
    place("ref_window", 11, 0, 450);
    for (int k = 0; k < 60; ++k) {
        place("ref_glyph", 12, float(20 + (k % 20) * 38), float(470 + (k / 20) * 40));
    }
}

// How the whole-frame benchmarks measure: wall time per frame (what a player waits for) with the
// process's CPU time beside it (what every thread of it spent, the drawing threads included).
// A Direct3D frame is measured with its bands drawn by the drawing thread alone (workers 1) and
// by as many threads as the machine offers (workers 0); give the cores the process may use
// (taskset) with the figures.
inline void WallAndCpuTime(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
}
inline void WallAndCpuTimeByWorkers(benchmark::internal::Benchmark* b) {
    WallAndCpuTime(b);
    b->ArgName("workers")->Arg(1)->Arg(0);
}

// The threads that draw the bands of the Direct3D frames to come (0: as the machine offers).
inline void SetDrawingWorkers(testsupport::D3DRendererHost& host, int64_t workers) {
    host.Config().drawingWorkers = int32_t(workers);
    host.ApplyConfig();
}

}  // namespace benchsupport
