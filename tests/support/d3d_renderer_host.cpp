/*
 * Puts the device layer and the renderer's settings globals in a known state when constructed and
 * undoes it when destroyed, and gives tests two read-only views of the renderer's global objects.
 */
#include "support/d3d_renderer_host.h"

#include <cstring>

#include "common/main_window_link.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_setup.h"

namespace testsupport {

D3DRendererHost::D3DRendererHost() {
    platform::d3d::SetDeviceConfig(config_);
    platform::d3d::SetFaultPlan(platform::d3d::FaultPlan{});
    platform::d3d::SetPresenter(&presenter);
    engine::g_dwSystemFlags.store(0);
    engine::g_dwDisplayOption.store(0);
    engine::g_dwGraphicsOptions = 0;
}

D3DRendererHost::~D3DRendererHost() {
    // The fault plan is cleared before ReleaseD3D so the release runs with no planned faults; the
    // presenter is detached only after the release.
    platform::d3d::SetFaultPlan(platform::d3d::FaultPlan{});
    engine::ReleaseD3D();
    platform::d3d::SetPresenter(nullptr);
    platform::d3d::SetDeviceConfig(platform::d3d::DeviceConfig{});
}

bool D3DRendererHost::NoRendererObjects() {
    using namespace engine;
    return !g_pDirectDraw && !g_pPrimarySurface && !g_pBackBuffer && !g_pClipper && !g_pZBuffer &&
           !g_pDirect3D && !g_pD3DDevice && !g_pStagingSurface && !g_pStagingMemory &&
           !g_pScaleTexture;
}

std::vector<uint32_t> D3DRendererHost::BackBufferPixels() {
    platform::d3d::Surface* s = engine::g_pBackBuffer;
    // Needs a back buffer; rows are copied one at a time because the pitch can differ from width *
    // 4, and the row offset is computed in 64 bits.
    std::vector<uint32_t> out(size_t(s->Width()) * s->Height());
    for (uint32_t y = 0; y < s->Height(); ++y) {
        std::memcpy(&out[size_t(y) * s->Width()], s->Bits() + int64_t(y) * s->Pitch(),
                    size_t(s->Width()) * 4);
    }
    return out;
}

}  // namespace testsupport
