/*
 * Defines the renderer's shared objects and values; at namespace scope they start zeroed, so every
 * pointer is null until set-up fills it.
 */
#include "graphics/d3d_renderer.h"

namespace engine {

platform::d3d::DirectDraw* g_pDirectDraw;
platform::d3d::Surface* g_pPrimarySurface;
platform::d3d::Surface* g_pBackBuffer;
platform::d3d::Clipper* g_pClipper;
platform::d3d::Surface* g_pZBuffer;
platform::d3d::Direct3D* g_pDirect3D;
platform::d3d::Device* g_pD3DDevice;
platform::d3d::Surface* g_pStagingSurface;
uint8_t* g_pStagingMemory;
platform::d3d::Surface* g_pScaleTexture;

int8_t g_cDeviceType;
platform::d3d::PixelFormat g_ddpfZBuffer;
platform::d3d::PixelFormat g_ddpfTexture;
uint8_t g_bTextureFormatFound;
uint32_t g_dwMaxTileEdge;
uint32_t g_dwStagingPitch;
uint32_t g_dwAntialias;

uint32_t g_dwDisplayWidth, g_dwDisplayHeight;
float g_fScaleX, g_fScaleY;
float g_fOffsetX, g_fOffsetY;
platform::d3d::TLVertex g_ScaleQuad[4];
platform::d3d::TLVertex g_LetterboxBars[8];
// Two bars of four vertices, each bar drawn as two triangles that share its 1-2 edge.
const uint16_t g_awBarIndices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};

}  // namespace engine
