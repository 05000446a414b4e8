// Image edits of ANM programs: composing a block of one of the object's cell images into the
// object's own image. The rectangle comes from a file, so it is trimmed to both images first.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

namespace engine {

// Composes the w x h block at (sx, sy) of cell image `cell` onto (x, y) of the object's own
// image with a compose mode; only the part inside both images is composed, and nothing for a
// cell outside the ten, an empty cell or a shared image.
void ComposeCellIntoObjectImage(GraphicObject* object, int32_t cell, int32_t x, int32_t y,
                                int32_t w, int32_t h, int32_t sx, int32_t sy, uint32_t mode);

}  // namespace engine
