// What the Direct3D renderer's tests stand on: the device layer with its default
// configuration, a clean fault plan, a capturing presenter and a fake clock (lock retries cost
// no time), and the settings the renderer reads at their defaults (window, display option 0,
// no graphics options). The destructor takes the renderer down and puts everything back.
#pragma once

#include <cstdint>

#include "platform/d3d/device_host.h"
#include "platform/os/fake_clock.h"
#include "platform/window/capture_presenter.h"

namespace testsupport {

class D3DRendererHost {
public:
    D3DRendererHost();
    ~D3DRendererHost();
    D3DRendererHost(const D3DRendererHost&) = delete;
    D3DRendererHost& operator=(const D3DRendererHost&) = delete;

    platform::d3d::DeviceConfig& Config() { return config_; }
    platform::d3d::FaultPlan& Faults() { return platform::d3d::CurrentFaultPlan(); }
    // Hands the (changed) configuration to the device layer.
    void ApplyConfig() { platform::d3d::SetDeviceConfig(config_); }

    // Every renderer object pointer is null (after a failure or a release).
    static bool NoRendererObjects();
    // The back buffer's pixels, rows packed.
    static std::vector<uint32_t> BackBufferPixels();

    platform::CapturePresenter presenter;
    platform::ScopedFakeClock clock{0xFFFFF000u};

private:
    platform::d3d::DeviceConfig config_;
};

}  // namespace testsupport
