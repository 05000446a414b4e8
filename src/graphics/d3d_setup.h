// Bringing the Direct3D renderer up and down: the DirectDraw object, the window or the whole
// display with its mode (and, for display options 1 and 2, the geometry of the picture scaled
// with its aspect ratio kept), the primary, the back buffer the frames are drawn into, the
// z-buffer, the device through its fall-back chain, the texture format, the staging surface,
// and the start-up colour test that finds out whether the device shows colours correctly.
#pragma once

#include <cstdint>

#include "graphics/d3d_back_end.h"
#include "platform/d3d/types.h"

namespace engine {

// Brings the renderer up in a window or, with full_screen, on the whole display (a display
// mode that cannot be set leaves the game in a window: bit 31 of the system flags is cleared
// and the window restyled): kD3DReady, kD3DColoursWrong (up, but the colour test failed) or
// kD3DFailed (everything made was released again). When up, the frame is left cleared.
uint32_t InitD3D(uint32_t full_screen);
// Releases every object, gives the display back to the desktop in full screen; 1.
uint32_t ReleaseD3D();

// Full screen: sets the display mode of the display option and the display geometry; 1, or 0
// when no mode could be set.
uint32_t SelectDisplayMode();
void GetDisplaySize(uint32_t* width, uint32_t* height);
// Gives the desktop its own mode back; no object is released.
void RestoreD3DDisplayMode();
// The same, used wherever the renderer leaves full screen: the host's display-mode object is
// deleted when there is one, else the DirectDraw object restores the mode.
void GiveDisplayBack();

// The display geometry of a display of width x height with the display option: size, scale,
// offsets, the scaled picture's quad and the two letterbox bars.
void SetDisplayGeometry(uint32_t width, uint32_t height, uint32_t display_option);

// Releases the renderer's objects in their fixed order (scale texture, staging surface and its
// memory, clipper, device, Direct3D, z-buffer, back buffer, primary); the DirectDraw object
// and the display mode are left to the caller.
void ReleaseRendererObjects();

// The window's primary with its clipper, the display size 800 x 600 and the back buffer; a
// clipper that cannot be made fails only when required. False without primary or back buffer.
bool CreateWindowSurfaces(bool clipper_required);
// The full-screen primary with its back buffer (which may be missing); 0 without a primary.
uint32_t CreateFlipChain();
// Creates the staging surface over fresh zeroed memory; false when it cannot be made.
bool CreateStagingSurface();
// Creates the z-buffer for the back buffer and attaches it; failures are not reported.
void CreateZBuffer(uint32_t width, uint32_t height);
// The device on the back buffer through the fall-back chain; false when no type works.
bool CreateDeviceOnBackBuffer();

// The parts of the set-up a test can check on their own.
// The first z-buffer format without stencil; false at the end of the list or for no context.
bool EnumZBufferFormatCallback(const platform::d3d::PixelFormat& format,
                               platform::d3d::PixelFormat* found);
// 4 A8R8G8B8, 3 X8R8G8B8, 2 R8G8B8 at 24 bits, -1 anything else.
int32_t RateTextureFormat(const platform::d3d::PixelFormat& format);
// The colour test's verdict on a read-back of the 16 x 16 grey ramp (null: the read-back
// failed): 1 when fewer than 127 of the first 255 pixels match in the bits that count.
uint32_t JudgeColourTest(const uint32_t* test_image, const uint32_t* read_back);

}  // namespace engine
