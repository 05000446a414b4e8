// The textures of cached images after a device loss, and edits of cached images in place.
//
// Textured cache entries keep their pixels, so their tiles can be filled again whenever the
// device loses or gives up its surfaces: the device release lets go of every tile, the loss
// test asks every tile, and the restore makes and fills every tile again from the pixels.
// The edits (a copy, a compose, a mask fill) change an image that one holder owns and upload
// only the parts of the tiles the edit touched. Game thread only.
#pragma once

#include <cstdint>

namespace engine {

// Every tile of every textured entry is released and its place emptied; the arrays stay.
void ReleaseAllImageTextures();
// 1 as soon as one tile of a textured entry reports itself lost, else 0.
uint32_t IsAnyImageTextureLost();
// Every tile is restored or made again and filled from the pixels; false at the first tile
// that cannot be made or filled (the tiles done so far stay).
bool RestoreAllImageTextures();

// The edits act only on an image that a load returned (pointer = its pixels or texture array)
// and that is not shared. The rectangle is trimmed to the image; the source block must hold
// the trimmed part.
void CopyRectIntoImage(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* source, int32_t source_x, int32_t source_y,
                       int32_t source_pitch);
void ComposeRectIntoImage(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height,
                          const uint32_t* source, int32_t source_x, int32_t source_y,
                          int32_t source_pitch, uint32_t compose_mode);
// Masks: sets width x height bytes at (x, y) to the value.
void FillMaskRect(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint8_t value);

// Counts the edits of images in place: what an object shows changes without any of its fields,
// and still frames compare this count.
uint32_t ImageEditCount();

// The tiles of one image that report themselves lost are restored (or made again) and filled.
void RefreshImageTextures(const void* pointer);
// Decodes the named image file and copies the whole of it into the image at (x, y); nothing
// happens when the file cannot be read or decoded, or its picture does not fit there.
void PasteFileIntoImage(const char* name, const void* pointer, int32_t x, int32_t y);

}  // namespace engine
