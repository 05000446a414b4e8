/*
 * Sets and reads the drawing properties of graphic objects on their live state: position and
 * centre, zoom, rotation, alpha and tint, source rectangle, quake and show bits. The position,
 * centre, zoom, rotation and alpha setters first apply the same change to direct children whose
 * inherit flags hold the matching bit, recursing through themselves, and then change the object.
 * Position, zoom, rotation and source changes set dirty bits, while alpha and tint rebuild the
 * packed colour at once. Under the accumulate flag each change is also summed into the matching
 * *_change field; a set without the flag clears that field.
 */
#include "graphics/object_properties.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "graphics/d3d_back_end.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"

namespace engine {

namespace {

// Null objects and calls made while graphics are down both send the public functions to their
// early return or failure value.
bool Usable(const GraphicObject* object) {
    return object && g_bGraphicsUp;
}

// Calls f for each direct child whose inherit flags hold the bit.
template <typename F>
void ForInheritingChildren(GraphicObject* object, uint32_t bit, F f) {
    // Direct children only; the callbacks call the public setters, so grandchildren are reached
    // when their own inherit flags also hold the bit.
    for (uint32_t i = 0; i < object->child_count; ++i) {
        GraphicObject* child = object->children[i];
        if (child && (child->inherit & bit)) f(child);
    }
}

// Sums and differences of property values. Integer values come from files and the script
// unchecked (an animation file can fade by two billion), so they wrap around rather than
// overflow.
template <typename T>
T Plus(T a, T b) {
    // The sum is done in unsigned arithmetic and converted back. Example: int32 2147483647 plus 1
    // gives -2147483648 instead of undefined overflow.
    if constexpr (std::is_integral_v<T>) {
        return T(std::make_unsigned_t<T>(a) + std::make_unsigned_t<T>(b));
    } else {
        return a + b;
    }
}

template <typename T>
T Minus(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        return T(std::make_unsigned_t<T>(a) - std::make_unsigned_t<T>(b));
    } else {
        return a - b;
    }
}

// A set: the change grows by the difference under the accumulate flag, else it is cleared.
template <typename T>
void SetWithChange(T& value, T& change, T new_value, uint32_t accumulate) {
    // Example: value 10, change 3 and new value 25 with accumulate give change 18 and value 25;
    // without accumulate, change 0 and value 25.
    change = accumulate ? Plus(change, Minus(new_value, value)) : T{};
    value = new_value;
}

// An add: the change grows by the amount under the accumulate flag, else it stays.
template <typename T>
void AddWithChange(T& value, T& change, T amount, uint32_t accumulate) {
    // Example: value 10, change 3 and amount 5 with accumulate give change 8 and value 15; without
    // accumulate, change stays 3 and value is 15.
    if (accumulate) change = Plus(change, amount);
    value = Plus(value, amount);
}

int32_t Clamp255(int32_t v) {
    return std::clamp(v, 0, 255);
}

// Under Direct3D only the top byte of packed_colour is replaced, with the clamped alpha, and the
// tint bytes are kept; otherwise the value is rebuilt whole by PackObjectColour. For polygon
// colour-quad objects, each of the first min(count, kObjectQuads) quads gets its shaded colours
// rebuilt from its corner colours scaled by the clamped alpha.
void UpdatePackedColour(GraphicObject* object) {
    GraphicObjectState& s = object->live;
    const int32_t a = Clamp255(s.alpha);
    if (IsDirect3DRenderer()) {
        s.packed_colour = (s.packed_colour & 0x00FFFFFFu) | (uint32_t(a) << 24);
    } else {
        s.packed_colour = PackObjectColour(s.alpha, s.red, s.green, s.blue);
    }
    if (object->blend >= kBlendPolygonBase && object->draw_kind == kDrawColourQuads) {
        for (int32_t k = 0; k < std::min(object->count, kObjectQuads); ++k) {
            std::memcpy(s.shaded_colours[k], s.corner_colours[k], sizeof(s.shaded_colours[k]));
            ScaleQuadAlpha(s.shaded_colours[k], a);
        }
    }
}

// Under Direct3D the low three bytes are replaced and the alpha byte is kept. Example: r 300, g
// -5, b 128 give the bytes FF, 00, 80.
void UpdatePackedTint(GraphicObject* object) {
    GraphicObjectState& s = object->live;
    if (IsDirect3DRenderer()) {
        s.packed_colour = (s.packed_colour & 0xFF000000u) | (uint32_t(Clamp255(s.red)) << 16) |
                          (uint32_t(Clamp255(s.green)) << 8) | uint32_t(Clamp255(s.blue));
    } else {
        s.packed_colour = PackObjectColour(s.alpha, s.red, s.green, s.blue);
    }
}

// Copies the w x h block at (sx, sy) of one cache image to (x, y) of another, clipped to
// both, and fills the textures the block touches again. The corner is wide: it is an
// animation's operand added to the object's shown part.
void CopyRectBetweenImages(ImageCacheEntry* target, int64_t x, int64_t y, int32_t w, int32_t h,
                           const ImageCacheEntry* source, int32_t sx, int32_t sy) {
    // Intersects the block with the target's bounds and, shifted by (x - sx, y - sy), with the
    // source's bounds. Example: x -10, sx 0 and w 50 give left 0, and copying starts at source
    // column 10.
    int64_t left = std::max<int64_t>({0, x, x - sx});
    int64_t top = std::max<int64_t>({0, y, y - sy});
    int64_t right = std::min<int64_t>({x + w, target->width, x + source->width - sx});
    int64_t bottom = std::min<int64_t>({y + h, target->height, y + source->height - sy});
    if (left >= right || top >= bottom) return;
    auto* dst = static_cast<uint32_t*>(target->pixels);
    const auto* src = static_cast<const uint32_t*>(source->pixels);
    for (int64_t row = top; row < bottom; ++row) {
        std::memcpy(dst + row * target->width + left,
                    src + (row - y + sy) * source->width + (left - x + sx),
                    size_t(right - left) * 4);
    }
    // Textures are square tiles of tile_edge pixels laid row by row over the image, across per
    // row. Each tile the copied block touches gets the overlapping part uploaded at its offset
    // inside the tile. Example: edge 256 and width 640 give across 3, and tile 4 starts at (256,
    // 256). The loop stops at the first null texture.
    if (!target->textures || target->tile_edge == 0) return;
    const int32_t edge = int32_t(target->tile_edge);
    const int32_t across = (target->width + edge - 1) / edge;
    for (uint32_t k = 0; k < target->tile_count && target->textures[k]; ++k) {
        const int32_t tx = int32_t(k) % across * edge, ty = int32_t(k) / across * edge;
        const int64_t l = std::max<int64_t>(left, tx), t = std::max<int64_t>(top, ty);
        const int64_t r = std::min<int64_t>(right, tx + edge),
                      b = std::min<int64_t>(bottom, ty + edge);
        if (l >= r || t >= b) continue;
        GetTextureDevice().UploadToTexture(dst, target->textures[k], int32_t(l - tx),
                                           int32_t(t - ty), int32_t(r - l), int32_t(b - t),
                                           int32_t(l), int32_t(t), target->width * 4, false);
    }
}

// Truncation towards zero, kept within the integers for values far off the screen.
int32_t Truncate(float v) {
    // NaN is the only value unequal to itself and gives 0; the clamp keeps the cast defined.
    // Example: 3e9 gives 2000000000 and -1.7 gives -1.
    if (!(v == v)) return 0;
    return int32_t(std::clamp(v, -2.0e9f, 2.0e9f));
}

// Exact float comparison, as the slots were placed.
bool Equal(float a, float b) {
    return a == b;
}

}  // namespace

// Direct3D gets ARGB with each channel clamped to 0..255. Other renderers get one value: alpha
// times the channel mean, divided by 255. Example: r 30, g 60, b 90 give 60 at alpha 255 and 30 at
// alpha 128.
uint32_t PackObjectColour(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    const uint32_t a = uint32_t(Clamp255(alpha));
    const uint32_t r = uint32_t(Clamp255(red)), g = uint32_t(Clamp255(green)),
                   b = uint32_t(Clamp255(blue));
    if (IsDirect3DRenderer()) return (a << 24) | (r << 16) | (g << 8) | b;
    return a * ((r + g + b) / 3) / 255;
}

// The result lies in [0, 360) and a non-finite input gives 0. Example: -30 gives 330 and 725 gives
// 5. fmod keeps the sign, so the loops still run after it.
float ReduceAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    // Far from the circle a float minus 360 no longer changes; bring it near first.
    if (std::fabs(degrees) >= 360.0f * 64) degrees = std::fmod(degrees, 360.0f);
    while (degrees >= 360.0f) degrees -= 360.0f;
    while (degrees < 0.0f) degrees += 360.0f;
    return degrees;
}

// Position and placement.

void SetObjectPosition(GraphicObject* object, float x, float y, uint32_t accumulate) {
    // Children are moved by the difference rather than set, so they keep their offset from the
    // parent; the difference is taken before the parent's own x and y change. Example: a parent at
    // (100, 50) set to (120, 50) moves inheriting children by (20, 0).
    if (!Usable(object)) return;
    GraphicObjectState& s = object->live;
    const float dx = x - s.x, dy = y - s.y;
    ForInheritingChildren(object, kInheritPosition,
                          [&](GraphicObject* c) { MoveObjectBy(c, dx, dy, accumulate); });
    SetWithChange(s.x, s.x_change, x, accumulate);
    SetWithChange(s.y, s.y_change, y, accumulate);
    object->dirty |= kDirtyPosition;
}

void MoveObjectBy(GraphicObject* object, float dx, float dy, uint32_t accumulate) {
    // Children move by the same delta first, then the object.
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritPosition,
                          [&](GraphicObject* c) { MoveObjectBy(c, dx, dy, accumulate); });
    GraphicObjectState& s = object->live;
    AddWithChange(s.x, s.x_change, dx, accumulate);
    AddWithChange(s.y, s.y_change, dy, accumulate);
    object->dirty |= kDirtyPosition;
}

void SetObjectPositionSlot(GraphicObject* object, int32_t slot, uint32_t accumulate) {
    // Slots 1, 2, 3 (default), 4 and 5 put the centre on x 0, 200, 400, 600 and 800. Slot 0 sets x
    // to -width and slot 6 sets x to 800. The centre always goes to y 600, and the change goes
    // through SetObjectPosition, so inheriting children follow.
    if (!Usable(object)) return;
    const float cx = object->live.centre_x;
    float x;
    switch (slot) {
        case 0:
            x = float(-object->width);
            break;
        case 1:
            x = -cx;
            break;
        case 2:
            x = 200 - cx;
            break;
        case 4:
            x = 600 - cx;
            break;
        case 5:
            x = 800 - cx;
            break;
        case 6:
            x = 800;
            break;
        default:
            x = 400 - cx;
            break;
    }
    SetObjectPosition(object, x, 600 - object->live.centre_y, accumulate);
}

int32_t GetObjectPositionSlot(GraphicObject* object) {
    // Inverts the slot placement by exact comparison of x, testing in slot order so the first
    // match wins. Any other x, including 800, gives 6, and a null object gives -1.
    if (!object) return -1;
    const float x = object->live.x, cx = object->live.centre_x;
    if (Equal(x, float(-object->width))) return 0;
    if (Equal(x, -cx)) return 1;
    if (Equal(x, 200 - cx)) return 2;
    if (Equal(x, 400 - cx)) return 3;
    if (Equal(x, 600 - cx)) return 4;
    if (Equal(x, 800 - cx)) return 5;
    return 6;
}

void GetObjectPosition(GraphicObject* object, float* x, float* y) {
    if (!object) return;
    if (x) *x = object->live.x;
    if (y) *y = object->live.y;
}

void GetObjectPositionInt(GraphicObject* object, int32_t* x, int32_t* y) {
    // Truncates toward zero, so -0.5 becomes 0.
    if (!object) return;
    if (x) *x = Truncate(object->live.x);
    if (y) *y = Truncate(object->live.y);
}

void GetObjectSize(GraphicObject* object, int32_t* w, int32_t* h) {
    if (!object) return;
    if (w) *w = object->width;
    if (h) *h = object->height;
}

void SetObjectCentre(GraphicObject* object, float cx, float cy) {
    // Inheriting children are shifted by the change in centre, so they keep their offset from the
    // parent's centre.
    if (!Usable(object)) return;
    const float dx = cx - object->live.centre_x, dy = cy - object->live.centre_y;
    ForInheritingChildren(object, kInheritCentre,
                          [&](GraphicObject* c) { ShiftObjectCentre(c, dx, dy); });
    object->live.centre_x = cx;
    object->live.centre_y = cy;
}

void ShiftObjectCentre(GraphicObject* object, float dx, float dy) {
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritCentre,
                          [&](GraphicObject* c) { ShiftObjectCentre(c, dx, dy); });
    object->live.centre_x += dx;
    object->live.centre_y += dy;
}

uint32_t SetObjectOffset(GraphicObject* object, float x, float y) {
    // Only marks the source dirty: there is no child propagation and no change tracking.
    if (!Usable(object)) return 0;
    object->live.offset_x = x;
    object->live.offset_y = y;
    object->dirty |= kDirtySource;
    return 1;
}

uint32_t AddObjectOffset(GraphicObject* object, float dx, float dy) {
    if (!Usable(object)) return 0;
    object->live.offset_x += dx;
    object->live.offset_y += dy;
    object->dirty |= kDirtySource;
    return 1;
}

uint32_t GetObjectOffset(GraphicObject* object, float* x, float* y) {
    if (!Usable(object)) return 0;
    if (x) *x = object->live.offset_x;
    if (y) *y = object->live.offset_y;
    return 1;
}

void SetObjectPositionByCentre(GraphicObject* object, float x, float y, uint32_t accumulate) {
    // The point given becomes where the centre lands. Example: centre (50, 40) and point (400,
    // 300) set the position to (350, 260).
    if (!Usable(object)) return;
    SetObjectPosition(object, x - object->live.centre_x, y - object->live.centre_y, accumulate);
}

// Zoom and rotation.

namespace {

// The zoom of an object already counted as changing, and of its children that inherit it.
void SetZoomOfUsable(GraphicObject* object, float zx, float zy, uint32_t accumulate) {
    // Shared by the zoom setter and SetObjectSizePixels. Children get the same absolute zoom
    // percentage, not a pixel size.
    ForInheritingChildren(object, kInheritZoom,
                          [&](GraphicObject* c) { SetObjectZoomXY(c, zx, zy, accumulate); });
    GraphicObjectState& s = object->live;
    SetWithChange(s.zoom_x, s.zoom_x_change, zx, accumulate);
    SetWithChange(s.zoom_y, s.zoom_y_change, zy, accumulate);
    object->dirty |= kDirtyTransform;
}

}  // namespace

void SetObjectZoom(GraphicObject* object, float zoom, uint32_t accumulate) {
    SetObjectZoomXY(object, zoom, zoom, accumulate);
}

void AddObjectZoom(GraphicObject* object, float d, uint32_t accumulate) {
    AddObjectZoomXY(object, d, d, accumulate);
}

void SetObjectZoomXY(GraphicObject* object, float zx, float zy, uint32_t accumulate) {
    if (!Usable(object)) return;
    SetZoomOfUsable(object, zx, zy, accumulate);
}

void AddObjectZoomXY(GraphicObject* object, float dx, float dy, uint32_t accumulate) {
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritZoom,
                          [&](GraphicObject* c) { AddObjectZoomXY(c, dx, dy, accumulate); });
    GraphicObjectState& s = object->live;
    AddWithChange(s.zoom_x, s.zoom_x_change, dx, accumulate);
    AddWithChange(s.zoom_y, s.zoom_y_change, dy, accumulate);
    object->dirty |= kDirtyTransform;
}

void SetObjectSizePixels(GraphicObject* object, int32_t w, int32_t h, uint32_t accumulate) {
    // An object without a size has no zoom that gives another.
    if (!Usable(object) || object->width <= 0 || object->height <= 0) return;
    const float zx = float(w) / float(object->width) * 100;
    const float zy = float(h) / float(object->height) * 100;
    SetZoomOfUsable(object, zx, zy, accumulate);
}

float GetObjectZoomX(GraphicObject* object) {
    // Returns -1 for null without checking whether graphics are up.
    return object ? object->live.zoom_x : -1.0f;
}

uint32_t GetObjectZoom(GraphicObject* object, float* zx, float* zy) {
    if (!object) return 0;
    if (zx) *zx = object->live.zoom_x;
    if (zy) *zy = object->live.zoom_y;
    return 1;
}

void SetObjectRotation(GraphicObject* object, float z, uint32_t accumulate) {
    // The angle is reduced after the change is recorded, so rotation_z_change holds the raw
    // difference while rotation_z lies in [0, 360). Example: 350 set to 370 with accumulate adds
    // 20 to the change and stores 10.
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritRotation,
                          [&](GraphicObject* c) { SetObjectRotation(c, z, accumulate); });
    GraphicObjectState& s = object->live;
    SetWithChange(s.rotation_z, s.rotation_z_change, z, accumulate);
    s.rotation_z = ReduceAngle(s.rotation_z);
    object->dirty |= kDirtyTransform;
}

void AddObjectRotation(GraphicObject* object, float dz, uint32_t accumulate) {
    // Example: 350 plus 20 stores 10, and with accumulate the change grows by 20.
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritRotation,
                          [&](GraphicObject* c) { AddObjectRotation(c, dz, accumulate); });
    GraphicObjectState& s = object->live;
    AddWithChange(s.rotation_z, s.rotation_z_change, dz, accumulate);
    s.rotation_z = ReduceAngle(s.rotation_z);
    object->dirty |= kDirtyTransform;
}

void SetObjectRotationXYZ(GraphicObject* object, float x, float y, float z, uint32_t accumulate) {
    // Inheriting children get all three absolute angles, and each angle is reduced on its own.
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritRotation,
                          [&](GraphicObject* c) { SetObjectRotationXYZ(c, x, y, z, accumulate); });
    GraphicObjectState& s = object->live;
    SetWithChange(s.rotation_x, s.rotation_x_change, x, accumulate);
    SetWithChange(s.rotation_y, s.rotation_y_change, y, accumulate);
    SetWithChange(s.rotation_z, s.rotation_z_change, z, accumulate);
    s.rotation_x = ReduceAngle(s.rotation_x);
    s.rotation_y = ReduceAngle(s.rotation_y);
    s.rotation_z = ReduceAngle(s.rotation_z);
    object->dirty |= kDirtyTransform;
}

void AddObjectRotationXYZ(GraphicObject* object, float dx, float dy, float dz,
                          uint32_t accumulate) {
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritRotation, [&](GraphicObject* c) {
        AddObjectRotationXYZ(c, dx, dy, dz, accumulate);
    });
    GraphicObjectState& s = object->live;
    AddWithChange(s.rotation_x, s.rotation_x_change, dx, accumulate);
    AddWithChange(s.rotation_y, s.rotation_y_change, dy, accumulate);
    AddWithChange(s.rotation_z, s.rotation_z_change, dz, accumulate);
    s.rotation_x = ReduceAngle(s.rotation_x);
    s.rotation_y = ReduceAngle(s.rotation_y);
    s.rotation_z = ReduceAngle(s.rotation_z);
    object->dirty |= kDirtyTransform;
}

float GetObjectRotationZ(GraphicObject* object) {
    return object ? object->live.rotation_z : -1.0f;
}

uint32_t GetObjectRotationXYZ(GraphicObject* object, float* x, float* y, float* z) {
    if (!object) return 0;
    if (x) *x = object->live.rotation_x;
    if (y) *y = object->live.rotation_y;
    if (z) *z = object->live.rotation_z;
    return 1;
}

// Alpha and tint.

void SetObjectAlpha(GraphicObject* object, int32_t alpha, uint32_t accumulate) {
    // Inheriting children get the same absolute alpha. The stored alpha is not clamped; only the
    // packed colour clamps it, so 300 is kept as 300 and packs as 255.
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritAlpha,
                          [&](GraphicObject* c) { SetObjectAlpha(c, alpha, accumulate); });
    SetWithChange(object->live.alpha, object->live.alpha_change, alpha, accumulate);
    UpdatePackedColour(object);
}

void AddObjectAlpha(GraphicObject* object, int32_t d, uint32_t accumulate) {
    // Example: alpha 200 plus -250 stores -50 and packs as 0.
    if (!Usable(object)) return;
    ForInheritingChildren(object, kInheritAlpha,
                          [&](GraphicObject* c) { AddObjectAlpha(c, d, accumulate); });
    AddWithChange(object->live.alpha, object->live.alpha_change, d, accumulate);
    UpdatePackedColour(object);
}

int32_t GetObjectAlpha(GraphicObject* object) {
    return Usable(object) ? object->live.alpha : -1;
}

void SetObjectTint(GraphicObject* object, int32_t r, int32_t g, int32_t b, uint32_t accumulate) {
    // Unlike alpha, tint is not passed to children; the stored channels stay unclamped.
    if (!Usable(object)) return;
    GraphicObjectState& s = object->live;
    SetWithChange(s.red, s.red_change, r, accumulate);
    SetWithChange(s.green, s.green_change, g, accumulate);
    SetWithChange(s.blue, s.blue_change, b, accumulate);
    UpdatePackedTint(object);
}

void AddObjectTint(GraphicObject* object, int32_t dr, int32_t dg, int32_t db, uint32_t accumulate) {
    if (!Usable(object)) return;
    GraphicObjectState& s = object->live;
    AddWithChange(s.red, s.red_change, dr, accumulate);
    AddWithChange(s.green, s.green_change, dg, accumulate);
    AddWithChange(s.blue, s.blue_change, db, accumulate);
    UpdatePackedTint(object);
}

uint32_t GetObjectTint(GraphicObject* object, int32_t* r, int32_t* g, int32_t* b) {
    if (!Usable(object)) return 0;
    if (r) *r = object->live.red;
    if (g) *g = object->live.green;
    if (b) *b = object->live.blue;
    return 1;
}

// Source.

void SetObjectSourceRect(GraphicObject* object, const RECT* r, uint32_t accumulate) {
    // Each edge is tracked separately in source_rect_change.
    if (!Usable(object) || !r) return;
    GraphicObjectState& s = object->live;
    SetWithChange(s.source_rect.left, s.source_rect_change.left, r->left, accumulate);
    SetWithChange(s.source_rect.top, s.source_rect_change.top, r->top, accumulate);
    SetWithChange(s.source_rect.right, s.source_rect_change.right, r->right, accumulate);
    SetWithChange(s.source_rect.bottom, s.source_rect_change.bottom, r->bottom, accumulate);
    object->dirty |= kDirtySource;
}

void AddObjectSourceRect(GraphicObject* object, const RECT* d, uint32_t accumulate) {
    if (!Usable(object) || !d) return;
    GraphicObjectState& s = object->live;
    AddWithChange(s.source_rect.left, s.source_rect_change.left, d->left, accumulate);
    AddWithChange(s.source_rect.top, s.source_rect_change.top, d->top, accumulate);
    AddWithChange(s.source_rect.right, s.source_rect_change.right, d->right, accumulate);
    AddWithChange(s.source_rect.bottom, s.source_rect_change.bottom, d->bottom, accumulate);
    object->dirty |= kDirtySource;
}

uint32_t GetObjectSourceRect(GraphicObject* object, RECT* out) {
    if (!Usable(object)) return 0;
    if (out) *out = object->live.source_rect;
    return 1;
}

void SetObjectSourceOffset(GraphicObject* object, int32_t x, int32_t y, uint32_t accumulate) {
    // Objects with a blend at or above kBlendPolygonBase are left alone. The offset is taken only
    // when a rectangle of the object's size at it lies inside the image.
    if (!Usable(object) || object->blend >= kBlendPolygonBase) return;
    if (!IsRectInImage(object->image, x, y, object->width, object->height)) return;
    GraphicObjectState& s = object->live;
    SetWithChange(s.source_x, s.source_x_change, x, accumulate);
    SetWithChange(s.source_y, s.source_y_change, y, accumulate);
    object->dirty |= kDirtySource;
}

void SetObjectSourceOffsetSize(GraphicObject* object, int32_t x, int32_t y, int32_t w, int32_t h,
                               uint32_t accumulate) {
    // Also resizes the object to w x h and sets the source rect's right and bottom to match,
    // leaving its left and top. Only the offset is change-tracked, and negative sizes are refused.
    if (!Usable(object) || object->blend >= kBlendPolygonBase) return;
    if (w < 0 || h < 0 || !IsRectInImage(object->image, x, y, w, h)) return;
    GraphicObjectState& s = object->live;
    SetWithChange(s.source_x, s.source_x_change, x, accumulate);
    SetWithChange(s.source_y, s.source_y_change, y, accumulate);
    object->width = w;
    object->height = h;
    s.source_rect.right = w;
    s.source_rect.bottom = h;
    object->dirty |= kDirtySource;
}

void CopyRectIntoObjectImage(GraphicObject* object, int32_t cell, int32_t x, int32_t y, int32_t w,
                             int32_t h, int32_t sx, int32_t sy) {
    // Cell numbers come from animation files: only the ten cells exist.
    if (!Usable(object) || cell < 0 || cell >= kObjectCells || !object->cell_images[cell]) return;
    ImageCacheEntry* target = FindCacheEntryByPointer(object->image);
    ImageCacheEntry* source = FindCacheEntryByPointer(object->cell_images[cell]);
    // Shared images are never edited: the edit would show on every holder.
    if (!target || !source || (target->flags & IMAGE_SHAREABLE) || target->bits_per_pixel != 32 ||
        source->bits_per_pixel != 32) {
        return;
    }
    // The target point is relative to the current source offset. Example: source_x 64 and x 10
    // write from target column 74; the cached pixels are edited in place.
    CopyRectBetweenImages(target, int64_t(object->live.source_x) + x,
                          int64_t(object->live.source_y) + y, w, h, source, sx, sy);
}

// Quake.

uint32_t SetObjectQuake(GraphicObject* object, float amplitude_x, float amplitude_y,
                        uint32_t period) {
    // The phase resets only when the quake switches on, so a change of amplitude mid-quake keeps
    // the phase. An x amplitude of 0 switches it off, yet the new values are still stored. Returns
    // 1 for any usable object.
    if (!Usable(object)) return 0;
    GraphicObjectState& s = object->live;
    if (!s.quake_on) {
        s.quake_phase = 0;
        s.quake_on = 1;
    }
    s.quake_amplitude_x = amplitude_x;
    s.quake_amplitude_y = amplitude_y;
    s.quake_period = period;
    if (amplitude_x == 0) s.quake_on = 0;
    return 1;
}

uint32_t AddObjectQuake(GraphicObject* object, float dx, float dy, uint32_t dperiod) {
    // Sums the stored values and goes through SetObjectQuake, so an x sum of 0 stops the quake.
    if (!Usable(object)) return 0;
    GraphicObjectState& s = object->live;
    return SetObjectQuake(object, s.quake_amplitude_x + dx, s.quake_amplitude_y + dy,
                          s.quake_period + dperiod);
}

uint32_t GetObjectQuake(GraphicObject* object, float* phase, float* amplitude_x, float* amplitude_y,
                        uint32_t* period) {
    if (!Usable(object)) return 0;
    if (phase) *phase = object->live.quake_phase;
    if (amplitude_x) *amplitude_x = object->live.quake_amplitude_x;
    if (amplitude_y) *amplitude_y = object->live.quake_amplitude_y;
    if (period) *period = object->live.quake_period;
    return 1;
}

// Show bits.

void SetObjectShowBits(GraphicObject* object, uint32_t on, uint32_t mode) {
    // The low three bits of mode choose the bits: 1 is kShowObject, 3 is kShowObject with
    // kShowKept, and 4 is kShowPriority. Any other value changes nothing here, although
    // kShowModeChildren has already recursed. Example: mode 3 with on 0 clears both kShowObject
    // and kShowKept.
    if (!Usable(object)) return;
    if (mode & kShowModeChildren) {
        for (uint32_t i = 0; i < object->child_count; ++i) {
            SetObjectShowBits(object->children[i], on, mode);
        }
    }
    uint32_t bits = 0;
    switch (mode & 7) {
        case 1:
            bits = kShowObject;
            break;
        case 3:
            bits = kShowObject | kShowKept;
            break;
        case 4:
            bits = kShowPriority;
            break;
        default:
            return;
    }
    if (on) {
        object->live.show_bits |= bits;
    } else {
        object->live.show_bits &= ~bits;
    }
}

void ShowObjectsInPriorityRange(int32_t lo, int32_t hi, uint32_t on) {
    // Applies SetObjectShowBits with kShowPriority as the mode to every list entry whose priority
    // lies in lo..hi inclusive, deleted entries included.
    if (!g_bGraphicsUp) return;
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        if (object->priority >= lo && object->priority <= hi) {
            SetObjectShowBits(object, on, kShowPriority);
        }
    }
}

void ShowObjectsAtPriority(int32_t priority, uint32_t on) {
    ShowObjectsInPriorityRange(priority, priority, on);
}

uint32_t IsObjectPriorityShown(GraphicObject* object) {
    return Usable(object) && (object->live.show_bits & kShowPriority) ? 1 : 0;
}

// Other.

uint32_t HitTestObject(GraphicObject* object, int32_t px, int32_t py) {
    // At 100% zoom the box is the truncated position plus the size. Otherwise it is scaled about
    // the centre. Example: x 100, width 200, centre_x 100 and zoom 50 give left 150 and right 250.
    // Right and bottom are exclusive, and rotation is not considered.
    if (!Usable(object)) return 0;
    const GraphicObjectState& s = object->live;
    int64_t left, top, right, bottom;
    if (s.zoom_x == 100.0f && s.zoom_y == 100.0f) {
        left = Truncate(s.x);
        top = Truncate(s.y);
        right = left + object->width;
        bottom = top + object->height;
    } else {
        const float zx = s.zoom_x / 100, zy = s.zoom_y / 100;
        const float cx = s.centre_x, cy = s.centre_y;
        if (cx == 0 && cy == 0) {
            left = Truncate(s.x);
            top = Truncate(s.y);
            right = Truncate(float(left) + float(object->width) * zx);
            bottom = Truncate(float(top) + float(object->height) * zy);
        } else {
            left = Truncate(s.x + cx - cx * zx);
            top = Truncate(s.y + cy - cy * zy);
            right = Truncate((float(object->width) - cx) * zx + s.x + cx);
            bottom = Truncate((float(object->height) - cy) * zy + s.y + cy);
        }
    }
    return px >= left && px < right && py >= top && py < bottom ? 1 : 0;
}

GraphicObject* FindObjectByPriorityAndName(int32_t priority, const char* name) {
    // Exact name match, first in list order; deleted entries are not skipped.
    if (!g_bGraphicsUp || !name) return nullptr;
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        if (object->priority == priority && std::strcmp(object->def_name, name) == 0) return object;
    }
    return nullptr;
}

uint32_t GetObjectCloneFlag(GraphicObject* object) {
    // An unusable object gives 0xFFFFFFFF, not 0.
    return Usable(object) ? object->clone : 0xFFFFFFFFu;
}

uint32_t GetObjectAnimKind(GraphicObject* object) {
    return Usable(object) ? object->anim_kind : 0;
}

const char* GetObjectAnimName(GraphicObject* object, int32_t i) {
    // Only indices 0 to kObjectCells-1 are read; others give null.
    if (!Usable(object) || i < 0 || i >= kObjectCells) return nullptr;
    return object->cell_names[i];
}

void* GetObjectAnimParam(GraphicObject* object, uint32_t number) {
    // Maps numbers 1 to 9 to stream slots through the table. 1 and 3 share stream 0, 2 and 4
    // stream 1, 5 gives 2, 6 gives 3, 7 and 9 give 4, and 8 gives 5. Number 0 and numbers above 9
    // give null.
    if (!Usable(object)) return nullptr;
    static constexpr int kStreamOfNumber[10] = {-1, 0, 1, 0, 1, 2, 3, 4, 5, 4};
    if (number == 0 || number > 9) return nullptr;
    return object->anim_streams[kStreamOfNumber[number]];
}

void DisplaceObjectMesh(GraphicObject* object, const int32_t displacements[8]) {
    // Acts only under Direct3D; with other renderers the call does nothing.
    if (!Usable(object) || !displacements || !IsDirect3DRenderer()) return;
    Direct3D().DisplaceObjectMesh(object, displacements);
}

}  // namespace engine
