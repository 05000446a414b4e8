// The live surfaces of the process, so that a loss can reach every one of them.
#pragma once

#include <functional>

namespace platform::d3d {

class Surface;

void RegisterSurface(Surface* surface);
void UnregisterSurface(Surface* surface);
void ForEachSurface(const std::function<void(Surface*)>& visit);

}  // namespace platform::d3d
