// Screen transitions on the Direct3D renderer. A start keeps both screens as twelve 256 x 256
// textures each (the old screen drawn from the snapshot list, the last frame shown; the new
// one from the live list), or, for a rule image, as two 800 x 600 memory canvases mixed into
// the new tiles at each step; each step then draws one frame of the type from the tiles
// (transition_d3d_types.cpp), and the end draws the new screen. Colour fades draw normal
// frames with a full-screen colour object over the scene whose alpha follows the time. The textures
// go with the display device and are made and filled again when it comes back, so a transition
// survives a device loss. Nothing here presents.
//
// The front end in the graphics core reaches these through its hooks (transition_hooks.h).
// Game thread only.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"
#include "platform/d3d/surface.h"

namespace engine {

// The renderer's start and end, and the device's loss and return.
bool CreateTransitionTiles();
void DestroyTransitionTiles();
void ReleaseTransitionTiles();
bool IsTransitionTileLost();
bool RestoreTransitionTiles();
// Draws both lists and copies them into the tiles, for the types that draw from the tiles.
void CaptureTransitionScreens(uint32_t type);

// Start times are the clock's milliseconds; colours 0x00RRGGBB. The rule start gives 0 when
// the rule image cannot be used (the change then shows at the first step, without effect).
uint32_t StartTransitionD3D(uint32_t type, uint32_t duration);
uint32_t StartFadeFromColorD3D(uint32_t type, uint32_t duration, uint32_t colour);
uint32_t StartFadeToColorD3D(uint32_t type, uint32_t duration, uint32_t colour);
uint32_t StartRuleTransitionD3D(const char* rule_name, uint32_t duration);
// 1 once more than the duration has passed (nothing drawn), else 0 after drawing a frame.
uint32_t StepTransitionD3D(uint32_t start, uint32_t now);
void EndTransitionD3D();

// The running transition's type (0: none).
uint32_t TransitionTypeD3D();

// Tile drawing inside a transition frame: a whole screen; the part of a screen inside the
// source rectangle with that rectangle's top-left at (x, y); the new screen inside an area.
void DrawTransitionTiles(bool old);
void DrawTransitionTilesOffset(int32_t x, int32_t y, const RECT& source, bool old);
void DrawNewTilesInRect(const RECT& area);

// What the type drawing shares with the engine: the tiles, row by row, four to a row.
constexpr uint32_t kTransitionTiles = 12;
constexpr int32_t kTransitionTileEdge = 256;
struct TransitionTile {
    platform::d3d::Surface* old_screen;
    platform::d3d::Surface* new_screen;
    int32_t x, y;  // top-left on the screen
    // The corners' x (top-left, top-right, bottom-left, bottom-right), then their y, half a
    // pixel up and left so that texel centres fall on pixel centres.
    float quad[8];
};
extern TransitionTile g_aTransitionTiles[kTransitionTiles];
// 12 once the tiles were made; 0 when they could not be (the typed steps then draw nothing).
extern uint32_t g_nTransitionTiles;

// One textured quad through the shared vertices: corners x0..x1, y0..y1, texture coordinates
// u0..u1, v0..v1, diffuse per vertex (top-left, top-right, bottom-left, bottom-right).
void DrawTransitionQuad(platform::d3d::Surface* texture, float x0, float x1, float y0, float y1,
                        float u0, float u1, float v0, float v1, const uint32_t colours[4]);

}  // namespace engine
