#include "effects/anime_image_edits.h"

#include <algorithm>

#include "graphics/graphic_object.h"
#include "graphics/image_cache.h"
#include "graphics/image_textures.h"

namespace engine {

namespace {

// Trims the block so that its source part lies inside a source of width x height, moving the
// destination corner alike; false when nothing is left.
bool TrimToSource(int32_t width, int32_t height, int32_t* x, int32_t* y, int32_t* w, int32_t* h,
                  int32_t* sx, int32_t* sy) {
    if (*w <= 0 || *h <= 0) return false;
    const int64_t left = std::max<int64_t>(*sx, 0), top = std::max<int64_t>(*sy, 0);
    const int64_t right = std::min<int64_t>(int64_t(*sx) + *w, width);
    const int64_t bottom = std::min<int64_t>(int64_t(*sy) + *h, height);
    if (left >= right || top >= bottom) return false;
    const int64_t x_moved = int64_t(*x) + (left - *sx), y_moved = int64_t(*y) + (top - *sy);
    if (x_moved < INT32_MIN || x_moved > INT32_MAX || y_moved < INT32_MIN || y_moved > INT32_MAX) {
        return false;
    }
    *x = int32_t(x_moved);
    *y = int32_t(y_moved);
    *sx = int32_t(left);
    *sy = int32_t(top);
    *w = int32_t(right - left);
    *h = int32_t(bottom - top);
    return true;
}

}  // namespace

void ComposeCellIntoObjectImage(GraphicObject* object, int32_t cell, int32_t x, int32_t y,
                                int32_t w, int32_t h, int32_t sx, int32_t sy, uint32_t mode) {
    if (!object || cell < 0 || cell >= kObjectCells || !object->cell_images[cell]) return;
    int32_t width = 0, height = 0;
    if (!GetImageSize(object->cell_images[cell], &width, &height)) return;
    if (!TrimToSource(width, height, &x, &y, &w, &h, &sx, &sy)) return;
    // The compose trims the block to the object's own image, keeps an image that others share
    // as it is, gives the image's textures the composed pixels and notes the change.
    ComposeRectIntoImage(object->image, x, y, w, h,
                         static_cast<const uint32_t*>(object->cell_images[cell]), sx, sy, width * 4,
                         mode);
}

}  // namespace engine
