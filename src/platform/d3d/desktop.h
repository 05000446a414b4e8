// The desktop's own display mode as the device layer sees it: the size a full screen that
// keeps the desktop's resolution takes.
#pragma once

#include "platform/d3d/types.h"

namespace platform::d3d {

// The desktop mode the presenter reports; Result::Generic without a presenter or when it
// knows no desktop size.
Result GetDesktopDisplayMode(DisplayModeInfo* out);

}  // namespace platform::d3d
