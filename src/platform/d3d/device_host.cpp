/*
 * Keeps the process-wide attachment state (presenter, device configuration, fault plan and the
 * list of live surfaces) in one function-local static that is created on first use. Surfaces are
 * tracked by raw pointer in registration order, and both visitors and the loss routine walk that
 * list directly.
 */
#include "platform/d3d/device_host.h"

#include <algorithm>
#include <vector>

#include "platform/d3d/surface.h"
#include "platform/d3d/surface_registry.h"

namespace platform::d3d {
namespace {

struct Host {
    Presenter* presenter = nullptr;
    DeviceConfig config;
    FaultPlan faults;
    std::vector<Surface*> surfaces;
};

Host& TheHost() {
    static Host host;
    return host;
}

}  // namespace

void SetPresenter(Presenter* presenter) {
    TheHost().presenter = presenter;
}
Presenter* CurrentPresenter() {
    return TheHost().presenter;
}

void SetDeviceConfig(const DeviceConfig& config) {
    TheHost().config = config;
}
const DeviceConfig& CurrentDeviceConfig() {
    return TheHost().config;
}

void SetFaultPlan(const FaultPlan& plan) {
    TheHost().faults = plan;
}
FaultPlan& CurrentFaultPlan() {
    return TheHost().faults;
}

void RegisterSurface(Surface* surface) {
    TheHost().surfaces.push_back(surface);
}

void UnregisterSurface(Surface* surface) {
    auto& all = TheHost().surfaces;
    // Removes every copy of the pointer; a pointer that was never registered leaves the list
    // unchanged.
    all.erase(std::remove(all.begin(), all.end(), surface), all.end());
}

void ForEachSurface(const std::function<void(Surface*)>& visit) {
    // The visitor must not register or unregister surfaces, because that would change the vector
    // under the loop.
    for (Surface* s : TheHost().surfaces) visit(s);
}

void LoseAllVideoMemorySurfaces() {
    // Pending drawing is finished before any surface is marked lost.
    FinishPendingDrawing();
    for (Surface* s : TheHost().surfaces) {
        if (s->Memory() == MemoryKind::Video) s->lost_ = true;
    }
}

}  // namespace platform::d3d
