/*
 * Drives graphics start-up and back-buffer reads on the Direct3D renderer. The constructor
 * installs it, Start writes graphic.def and calls InitGraphics, and the destructor shuts graphics
 * down before detaching the back end and emptying the hooks. Pixel and Frame read straight from
 * g_pBackBuffer, so they need a successful Start first.
 */
#include "support/d3d_graphics.h"

#include <cstring>

#include "common/main_window_link.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"

namespace testsupport {

D3DGraphics::D3DGraphics() {
    engine::InstallDirect3DRenderer();
}

D3DGraphics::~D3DGraphics() {
    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
    engine::InstallGraphicsHooks({});
}

bool D3DGraphics::Start(const std::vector<DefSection>& definitions, bool full_screen) {
    if (!definitions.empty()) WriteProgramFile("graphic.def", GraphicDefText(definitions));
    uint32_t renderer = engine::RENDERER_D3D;
    if (full_screen) {
        // Full screen needs both the global system flag and the renderer bit.
        engine::g_dwSystemFlags.fetch_or(engine::kSystemFlagFullScreen);
        renderer |= engine::RENDERER_FULL_SCREEN;
    }
    // Only a return of exactly 1 counts as started.
    return engine::InitGraphics("test", renderer) == 1;
}

void D3DGraphics::WriteImage(const std::string& name, uint32_t w, uint32_t h,
                             uint32_t colour) const {
    WriteGraph(name, EpOfColour(w, h, colour));
}

uint32_t D3DGraphics::Pixel(int x, int y) const {
    uint32_t v;
    const platform::d3d::Surface* s = engine::g_pBackBuffer;
    // Pitch is bytes per row and may exceed width * 4; the row offset is widened to 64 bits before
    // the column is added.
    std::memcpy(&v, s->Bits() + int64_t(y) * s->Pitch() + x * 4, 4);
    return v;
}

std::vector<uint32_t> D3DGraphics::Frame() const {
    std::vector<uint32_t> frame(800 * 600);
    const platform::d3d::Surface* s = engine::g_pBackBuffer;
    for (int y = 0; y < 600; ++y) {
        // Copies 800 pixels from each of 600 rows, so the back buffer must be at least 800 x 600.
        std::memcpy(&frame[size_t(y) * 800], s->Bits() + int64_t(y) * s->Pitch(), 800 * 4);
    }
    return frame;
}

}  // namespace testsupport
