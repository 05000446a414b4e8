// The objects and the values of the Direct3D renderer, shared by its set-up, its state caches,
// its textures, its device-loss handling, its object drawing and its frame composition.
//
// Every object pointer is null while the renderer is down; each is given back with Release
// and nulled. The values found at set-up (device type, formats, tile edge limit, antialiasing)
// stay for the life of the process and serve every re-creation of the device after a loss or
// a full-screen switch. Game thread only.
#pragma once

#include <cstdint>

#include "common/player_settings.h"
#include "platform/d3d/device.h"
#include "platform/d3d/direct_draw.h"
#include "platform/d3d/surface.h"
#include "platform/d3d/types.h"

namespace engine {

// Bits of the graphics options (save\pconfig.dat) that the renderer reads.
constexpr uint32_t kGraphicsOptionAntialias = 1u << 0;
constexpr uint32_t kGraphicsOptionHostDisplayMode = 1u << 3;  // full screen through the host
constexpr uint32_t kGraphicsOptionUploadByLock = 1u << 5;

// The logical screen every coordinate of the engine lives in.
constexpr uint32_t kD3DScreenWidth = 800;
constexpr uint32_t kD3DScreenHeight = 600;

extern platform::d3d::DirectDraw* g_pDirectDraw;
extern platform::d3d::Surface* g_pPrimarySurface;  // in full screen the front of the flip chain
// The render target: in a window an 800 x 600 off-screen surface, in full screen the flip
// chain's back buffer of the display's size.
extern platform::d3d::Surface* g_pBackBuffer;
extern platform::d3d::Clipper* g_pClipper;  // window only: the primary is clipped to the window
extern platform::d3d::Surface* g_pZBuffer;  // attached to the back buffer; never tested against
extern platform::d3d::Direct3D* g_pDirect3D;
extern platform::d3d::Device* g_pD3DDevice;
// The system-memory surface every texture upload passes through, over g_pStagingMemory.
extern platform::d3d::Surface* g_pStagingSurface;
extern uint8_t* g_pStagingMemory;
// Scaled full screen only: the 1024 x 1024 texture the finished picture is copied into.
extern platform::d3d::Surface* g_pScaleTexture;

// Found at set-up.
extern int8_t g_cDeviceType;  // where z-buffers live: 1, 2 video memory; 3, 4 system memory
extern platform::d3d::PixelFormat g_ddpfZBuffer;
extern platform::d3d::PixelFormat g_ddpfTexture;
extern uint8_t g_bTextureFormatFound;
extern uint32_t g_dwMaxTileEdge;  // 256 whenever the renderer is up
extern uint32_t g_dwStagingPitch;
extern uint32_t g_dwAntialias;  // the antialiasing render state the reset writes

// The display in use (800 x 600 in a window) and, in scaled full screen, where the picture
// lands on it.
extern uint32_t g_dwDisplayWidth, g_dwDisplayHeight;
extern float g_fScaleX, g_fScaleY;    // logical to display
extern float g_fOffsetX, g_fOffsetY;  // top-left of the scaled picture
extern platform::d3d::TLVertex g_ScaleQuad[4];
extern platform::d3d::TLVertex g_LetterboxBars[8];
extern const uint16_t g_awBarIndices[12];

}  // namespace engine
