// The Direct3D renderer behind the graphics core's dispatchers: every entry point of the
// renderer's back end forwarded to the function of its own Part.
#pragma once

#include "graphics/d3d_back_end.h"

namespace engine {

Direct3DBackEnd& Direct3DRendererBackEnd();
// Makes the Direct3D renderer the one graphics start-up tries first.
void InstallDirect3DRenderer();

}  // namespace engine
