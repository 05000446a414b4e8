// Frames of the Direct3D renderer: the per-frame updates, a clear and one scene in which the
// object list is drawn in priority order with the weather, particle and glyph passes of the
// other subsystems between fixed priority bands, and in scaled full screen the finished
// 800 x 600 picture drawn again enlarged over the display. Presentation is separate: a flip
// in full screen, a copy into the window otherwise, and the copy of one rectangle for a
// repaint. The same composition, restricted to the first script level and drawn with the
// objects' thumbnail images, makes the save-game thumbnail.
//
// While the display is lost nothing is drawn or presented, and the calls still report success.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"

namespace engine {

uint32_t RenderD3DFrame(bool update, bool use_live, bool scaled);
uint32_t ComposeD3DScene(bool use_live, bool scaled);
uint32_t DrawPriorityRangeD3D(int32_t from, int32_t to);
uint32_t ComposeThumbnailD3D(int32_t width, int32_t height);
void DrawScaledFrame();
void PresentD3D(uint32_t full_screen);
// rect is in logical coordinates (a window's client area).
bool PresentRectD3D(uint32_t full_screen, const RECT* rect);
// Writes the THUM thumbnail of the first script level to the save folder; 1 written, 0 when
// the thumbnail size is out of range or the file could not be written.
uint32_t SaveThumbnailD3D(const char* file_name);
void BeginD3DFrame();
void EndD3DFrame();
uint32_t SetFrameClearColor(uint32_t colour);
// Something else drew into the back buffer, or the device was made anew: the next frame is
// drawn and presented afresh.
void ForgetD3DFrame();
// The drawing of the back buffer that holds a whole frame of the live list (with its scaled
// copy), 0 when it holds none: a still frame may be kept only while this stays the same.
uint32_t HeldD3DFrameVersion();
// The window or display was made anew: the next frame is handed over whatever it shows.
void ForgetPresentedFrame();

}  // namespace engine
