// The software renderer: the object list drawn into the 800 x 600 window canvas with integer
// kernels, and the canvas handed to the window's presenter. It draws position, source
// rectangle and offset, zoom (nearest neighbour about the centre), alpha and tint folded into
// one level and the blend values; it does not rotate, quake, repeat or draw vertex lists, and
// has no weather or particles. Full screen switches the display to 800 x 600.
#pragma once

#include <cstdint>

#include "common/display_mode.h"
#include "common/shared_helpers.h"
#include "graphics/canvas.h"
#include "graphics/graphic_object.h"

namespace engine {

extern DibCanvas* g_pWindowCanvas;
extern uint32_t* g_adwMulTable;  // [a * 256 + b] = (a * b) >> 8
extern DisplayMode* g_pDisplayMode;
extern uint32_t g_bSoftRendererUp;

// Thumbnail size of saved games.
extern int32_t g_iThumbWidth;
extern int32_t g_iThumbHeight;

uint32_t InitSoftRenderer(uint32_t full_screen);
void TermSoftRenderer();
void ReleaseSoftDisplay(uint32_t flag);
void RestoreSoftDisplay(uint32_t ignored, uint32_t flag);
// The full-screen switch made while a movie plays: the full-screen bit of the system flags
// flips and the display follows it, 800 x 600 in full screen, the desktop's mode in a window.
void ToggleSoftFullscreen();
uint32_t ComposeSoftScene(bool update, bool use_live_list);
uint32_t DrawPriorityRangeSoft(int32_t from, int32_t to);
uint32_t ComposeSoftThumbnailScene();
void PresentSoftFrame();
void PresentSoftRect(uint32_t ignored, const RECT* r);
uint32_t SaveSoftThumbnail(const char* file_name);
void DrawObjectSoft(GraphicObject* object, bool use_live_state);
void ScaleObjectSoft(GraphicObject* object);
void ClipObjectSoft(GraphicObject* object);

uint32_t SoftReturnTrueA();
uint32_t SoftReturnTrueB();
void SoftDoNothing();
// Whether the processor has the packed-integer instructions (set at each software start).
void DetectMMX();
uint32_t IsMMXPresent();

// Code that draws into the window canvas outside the frame's hooks (the screen transitions)
// calls this, so that the next frame is drawn afresh.
void InvalidateSoftCanvas();
// The drawing of the canvas that holds a whole frame of the live list, 0 when it holds none: a
// still frame may be kept only while this stays the same.
uint32_t HeldSoftFrameVersion();

// What the window shows: the last presented frame with the repainted rectangles laid over it.
const uint32_t* SoftWindowImage();

}  // namespace engine
