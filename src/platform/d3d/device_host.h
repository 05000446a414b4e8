// What the device layer is attached to, and what tests can change about it.
//
// The presenter shows the primary surface and lists and sets display modes. The device
// configuration says which device types, z-buffer and texture formats and limits the layer
// reports; the defaults describe a capable hardware device. The fault plan makes chosen calls
// fail, so that the graphics code's failure and device-loss paths can be driven in tests (on
// this platform nothing else ever loses a surface).
//
// All of this is set up before the graphics start and used from the game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/types.h"

namespace platform {
class Presenter;
}

namespace platform::d3d {

struct DeviceConfig {
    std::vector<DeviceType> deviceTypes{DeviceType::TnLHal, DeviceType::Hal, DeviceType::Mmx,
                                        DeviceType::Rgb};
    std::vector<DeviceType> zBufferDeviceTypes{DeviceType::TnLHal, DeviceType::Hal, DeviceType::Mmx,
                                               DeviceType::Rgb};
    // A format with stencil comes first: callers that want a plain z-buffer pass over it.
    std::vector<PixelFormat> zBufferFormats{kFormatZ24S8, kFormatZ16};
    std::vector<PixelFormat> textureFormats{kFormatRgb565, kFormatXrgb32, kFormatArgb32};
    uint32_t maxTextureWidth = 2048, maxTextureHeight = 2048;
    bool render32 = true;
    // The primary of a windowed display: the main window's client area.
    uint32_t windowWidth = 800, windowHeight = 600;
    // New devices queue a frame's drawing and draw it band by band; false draws every call at
    // once, the plain way, for comparisons.
    bool bandedFrames = true;
    // The threads that draw a frame's bands, the drawing thread included: 0 takes as many as
    // the machine offers (DefaultWorkerCount); 1 draws every band on the drawing thread.
    int32_t drawingWorkers = 0;
};

struct FaultPlan {
    bool failDirectDrawCreate = false;
    bool failCooperativeLevel = false;
    bool failCreateClipper = false;
    bool failGetDirect3D = false;
    uint32_t failCreateSurfaceAt = 0;  // the n-th CreateSurface from now fails (0: none)
    bool failVideoMemory = false;      // no surface can be placed in video memory
    uint32_t lockBusyCount = 0;        // so many Lock calls report "still drawing" first
    uint32_t failBltCount = 0;         // so many Blt calls fail first
    uint32_t failBltFastCount = 0;     // so many BltFast calls fail first
    bool failRestore = false;
};

// The presenter that shows primaries and handles display modes (not owned; null detaches).
void SetPresenter(Presenter* presenter);
Presenter* CurrentPresenter();

void SetDeviceConfig(const DeviceConfig& config);
const DeviceConfig& CurrentDeviceConfig();

// Replaces the fault plan and starts its counters afresh.
void SetFaultPlan(const FaultPlan& plan);
FaultPlan& CurrentFaultPlan();

// Loses every surface that lives in video memory (primaries, back buffers, video-memory
// z-buffers and textures), as a display change or another program's exclusive use does.
// Managed and system-memory surfaces survive.
void LoseAllVideoMemorySurfaces();

}  // namespace platform::d3d
