// Device loss, restore and the full-screen switch of the Direct3D renderer, and the mapping
// between the logical 800 x 600 screen and the display in scaled full screen.
//
// A release gives up every renderer object together with the textures of the image cache,
// the glyph atlases and the transition tiles; a restore makes them again from the values found
// at set-up (no discovery, no colour test) and fills the textures from the pixels kept in
// memory. While anything is released or lost, IsD3DLost reports it and the game thread draws
// nothing. Game thread only.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"
#include "graphics/graphic_object.h"

namespace engine {

// The back ends of the graphics dispatchers.
void ReleaseD3DResources(uint32_t flag);
void ReleaseD3DResourcesKeepDD();
uint32_t RestoreD3DResources();
uint32_t RecreateD3DDirectDraw();
void ToggleD3DFullscreen();
uint32_t IsD3DLost();
void ShutdownD3DGlyphs();
void GetScreenRectD3D(RECT* out);

// The renderer's own objects. With a non-zero flag the release also gives the display back
// (in full screen) and lets go of the DirectDraw object.
void ReleaseD3DDevice(uint32_t flag);
// Keeps the DirectDraw object and the display mode (unless option bit 3 is set).
void ReleaseD3DDeviceKeepDD();
// After bit 31 of the system flags was flipped: the display of the new state; 1 or 0.
uint32_t SwitchD3DDisplay();
// Makes every renderer object again; on failure nothing is left, the DirectDraw object
// included, so the next attempt starts from scratch.
uint32_t RestoreD3DDevice();
uint32_t IsD3DSurfaceLost();

// Scaled full screen only (full screen with a display option other than 0).
void LogicalToScreenRect(RECT* rect);
// A mouse point packed as x in the low and y in the high 16 bits; the result may lie outside
// 0..799 x 0..599 (in a letterbox bar) and is packed as two's complement halves.
void ScreenToLogicalPoint(uint32_t* packed_point);

// The textures of one object tree (children first), or of every registered object, restored
// where they report themselves lost.
uint32_t RefreshObjectTextures(GraphicObject* object);
uint32_t RefreshAllObjectTextures();

}  // namespace engine
