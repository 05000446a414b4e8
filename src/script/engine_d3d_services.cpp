// The game thread's services of the Direct3D renderer.
#include "graphics/d3d_device_loss.h"
#include "graphics/graphic_object.h"
#include "script/engine_services.h"
#include "script/turn_steps.h"

namespace engine {

LogicalPoint EngineServices::ScreenToLogicalPoint(intptr_t lParam) {
    // In scaled full screen the display shows the 800 x 600 picture enlarged between bars: a
    // point on the display is mapped back into the picture.
    auto packed = static_cast<uint32_t>(lParam);
    if (g_bGraphicsUp && IsDirect3DRenderer()) ::engine::ScreenToLogicalPoint(&packed);
    return WindowClientPoint(static_cast<intptr_t>(packed));
}

}  // namespace engine
