// Graphics start-up, the choice of renderer and the entry points that the game thread, the
// script commands and the other subsystems call. The renderer is chosen once at start (the
// Direct3D renderer, or the software renderer when asked for or when Direct3D cannot be set
// up) and stays until graphics shut down; each entry point checks that graphics are up and
// forwards to the current renderer's back end.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"

namespace engine {

// The spiral of 100 x 100 blocks covering the screen, clockwise and inwards from the top-left
// corner, for the spiral transitions; null when it could not be made.
constexpr int32_t SPIRAL_BLOCK_SIZE = 100;
struct SpiralBlock {
    int32_t x, y;
};
extern SpiralBlock* g_pSpiralBlocks;
extern int32_t g_nSpiralBlocks;

// 1 started, 0 when the Direct3D renderer could not be set up (graphics stay down).
uint32_t InitGraphics(const char* caption, uint32_t renderer);
void ShutdownGraphics();

void ReleaseGraphicsDevice(uint32_t flag);
void ReleaseGraphicsDeviceKeepDD();
uint32_t RestoreGraphicsDevice();
uint32_t RecreateDirectDraw();
void ToggleFullscreen();
uint32_t IsGraphicsLost();
void DrawFrame();
void DrawPriorityRange(int32_t from, int32_t to);
void PresentToWindow();
bool PresentRectToWindow(const RECT* rect);
uint32_t StartTransition(uint32_t type, uint32_t duration);
uint32_t StartFadeFromColor(uint32_t type, uint32_t duration, uint32_t colour);
uint32_t StartFadeToColor(uint32_t type, uint32_t duration, uint32_t colour);
uint32_t StartRuleTransition(const char* rule_name, uint32_t duration);
void EndTransition();
uint32_t StepTransition(uint32_t start, uint32_t now);
uint32_t SaveThumbnail(const char* file_name);
void GetScreenRect(RECT* out);
// The size of the frames the renderer hands to the window, in which GetScreenRect's rectangle
// lies: the display's size in Direct3D full screen, else 800 x 600.
void GetScreenFrameSize(int32_t* width, int32_t* height);

// Asks the player whether to stop using Direct3D after the start-up colour test (Yes: true).
// Tests install their own.
struct GraphicsStartupUi {
    bool (*ask_stop_direct3d)(const char* caption) = nullptr;
};
void SetGraphicsStartupUi(const GraphicsStartupUi& ui);

}  // namespace engine
