/*
 * Copies the current presenter's desktop screen mode into a DisplayModeInfo for the device layer.
 */
#include "platform/d3d/desktop.h"

#include "platform/d3d/device_host.h"
#include "platform/window/presenter.h"

namespace platform::d3d {

Result GetDesktopDisplayMode(DisplayModeInfo* out) {
    if (out == nullptr) return Result::InvalidParams;
    Presenter* presenter = CurrentPresenter();
    if (presenter == nullptr) return Result::Generic;
    ScreenMode m = presenter->DesktopMode();
    // A zero width or height counts as no known size; out stays untouched on every failure.
    if (m.width == 0 || m.height == 0) return Result::Generic;
    *out = DisplayModeInfo{m.width, m.height, m.bitsPerPixel, m.refreshHz};
    return Result::Ok;
}

}  // namespace platform::d3d
