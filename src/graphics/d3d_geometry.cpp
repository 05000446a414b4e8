/*
 * Rebuilds the screen geometry of an object's live state as image tiles, a vertex list or colour
 * quads, then zooms and rotates it about the object's centre. Tile and colour quads hold eight
 * floats each: the four x values, then the four y values, in the corner order top-left, top-right,
 * bottom-left, bottom-right. A vertex list instead holds interleaved (x, y) pairs. Each builder
 * fills transformed_quads (and, on a source change, tex_coords) from quads, and FinishRebuild then
 * applies zoom before rotation and clears the dirty bits. The mesh displacement adds to
 * transformed_quads afterwards and lasts until the next rebuild.
 */
#include "graphics/d3d_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/shared_helpers.h"
#include "graphics/image_cache.h"

namespace engine {
namespace {

constexpr float kTwoPi = 6.283185f;
constexpr float kPerspectiveDistance = 10000.0f;
constexpr int32_t kMeshStep = 256;
// quads holds kObjectQuads rows of eight floats, so a vertex list fits four (x, y) pairs per row.
constexpr int32_t kMaxListVertices = kObjectQuads * 4;  // (x, y) pairs in the quads field

float Radians(float degrees) {
    // Example: 90 degrees gives 90 / 360 * 6.283185 = 1.5708 radians.
    return degrees / 360.0f * kTwoPi;
}

// Applies f(x, y) to the n points whose x and y lie at xs[k * stride] and ys[k * stride].
template <class F>
void ForEachPoint(float* xs, float* ys, int32_t n, int32_t stride, F f) {
    for (int32_t k = 0; k < n; ++k) f(xs[k * stride], ys[k * stride]);
}

// Visits every transformed point of the object: four corners per tile or quad, or each vertex.
template <class F>
void ForEachTransformedPoint(GraphicObject* object, F f) {
    GraphicObjectState& s = object->live;
    if (object->draw_kind == kDrawVertexList) {
        float* v = &s.transformed_quads[0][0];
        // Interleaved pairs put x at even and y at odd floats, hence the stride of 2; a negative
        // count visits nothing.
        ForEachPoint(v, v + 1, std::clamp(object->count, 0, kMaxListVertices), 2, f);
        return;
    }
    for (int32_t q = 0; q < EntryCount(object); ++q) {
        // Split layout: x at [0..3], y at [4..7] of the same row.
        ForEachPoint(s.transformed_quads[q], s.transformed_quads[q] + 4, 4, 1, f);
    }
}

void ApplyZoom(GraphicObject* object) {
    const GraphicObjectState& s = object->live;
    // Zoom is a percentage about the centre; at 100 on both axes no point moves.
    if (s.zoom_x == 100.0f && s.zoom_y == 100.0f) return;
    const float zx = s.zoom_x, zy = s.zoom_y, cx = s.centre_x, cy = s.centre_y;
    ForEachTransformedPoint(object, [&](float& x, float& y) {
        // Example: x 300, centre 100, zoom 50 gives (300 - 100) * 50 / 100 + 100 = 200.
        x = (x - cx) * zx / 100.0f + cx;
        y = (y - cy) * zy / 100.0f + cy;
    });
}

void ApplyRotation(GraphicObject* object) {
    const GraphicObjectState& s = object->live;
    const float cx = s.centre_x, cy = s.centre_y;
    if (s.rotation_x == 0.0f && s.rotation_y == 0.0f) {
        if (s.rotation_z == 0.0f) return;
        // A positive angle turns the picture counter-clockwise on the screen (y grows down).
        const float a = Radians(s.rotation_z), c = std::cos(a), n = std::sin(a);
        ForEachTransformedPoint(object, [&](float& x, float& y) {
            const float dx = x - cx, dy = y - cy;
            // Example: at 90 degrees c is 0 and n is 1, so a point 10 right of the centre moves to
            // 10 above it.
            x = c * dx + n * dy + cx;
            y = -n * dx + c * dy + cy;
        });
        return;
    }
    const float ax = Radians(s.rotation_x), ay = Radians(s.rotation_y);
    // z is negated so that with the x and y angles at 0 these formulas reduce to those of the flat
    // turn above.
    const float az = -Radians(s.rotation_z);
    const float sx = std::sin(ax), cxa = std::cos(ax), sy = std::sin(ay), cya = std::cos(ay);
    const float sz = std::sin(az), cz = std::cos(az);
    ForEachTransformedPoint(object, [&](float& x, float& y) {
        const float dx = x - cx, dy = y - cy;
        const float p = sz * dx + cz * dy;
        const float q = (sz * dy - cz * dx) * sy;
        float xr = (cz * dx - sz * dy) * cya;
        float yr = cxa * p + sx * q;
        const float zr = sx * p - cxa * q;
        // zr is the depth the turn gives the point: at zr 1000 the point is drawn (10000 - 1000) /
        // 10000 = 0.9 times as far from the centre.
        if (zr != 0.0f) {
            const float depth = (kPerspectiveDistance - zr) / kPerspectiveDistance;
            xr *= depth;
            yr *= depth;
        }
        x = xr + cx;
        y = yr + cy;
    });
}

void FinishRebuild(GraphicObject* object) {
    // Zoom runs before rotation; with unequal x and y zoom the order changes the result.
    ApplyZoom(object);
    ApplyRotation(object);
    object->dirty = 0;
}

void SetCorners(float quad[8], float left, float top, float right, float bottom) {
    quad[0] = quad[2] = left;
    quad[1] = quad[3] = right;
    quad[4] = quad[5] = top;
    quad[6] = quad[7] = bottom;
}

// A coordinate of the source rectangle moved to the shown part. The rectangle comes from the
// script unchecked and may reach to the ends of the integers; beyond them it cuts nothing more.
int32_t FromShownPart(int32_t shown, int32_t coordinate) {
    // Example: a shown part at x 100 and a source left of 20 gives 120 in image coordinates.
    return SaturateToInt32(int64_t(shown) + coordinate);
}

// The source step of an image object: which part of the image shows, cut into the tiles.
// False when the rebuild must end here (nothing shows, or the image is unknown).
bool CutTilesToSource(GraphicObject* object) {
    GraphicObjectState& s = object->live;
    const int32_t sx = s.source_x, sy = s.source_y;
    // In image coordinates: the object's width-by-height window at the source position, cut by the
    // source rectangle, which is relative to that window.
    const RECT window{sx, sy, sx + object->width, sy + object->height};
    const RECT clip{FromShownPart(sx, s.source_rect.left), FromShownPart(sy, s.source_rect.top),
                    FromShownPart(sx, s.source_rect.right),
                    FromShownPart(sy, s.source_rect.bottom)};
    RECT base;
    s.visible = GetRectIntersection(window, clip, &base);
    // Returning false skips FinishRebuild, so the dirty bits stay set.
    if (!s.visible) return false;
    int32_t image_width = 0, image_height = 0;
    if (!GetImageSize(object->image, &image_width, &image_height)) return false;
    const auto e = int32_t(object->tile_edge);
    if (e <= 0) return false;
    int32_t t = 0;
    // Tiles are numbered row by row over the whole image, not only the shown part: a 600-wide
    // image with edge 256 has three per row, so tile 4 starts at (256, 256). Numbering stops at
    // the entry count.
    for (int32_t ty = 0; ty < image_height && t < EntryCount(object); ty += e) {
        for (int32_t tx = 0; tx < image_width && t < EntryCount(object); tx += e, ++t) {
            RECT part;
            s.tile_shown[t][0] = GetRectIntersection(RECT{tx, ty, tx + e, ty + e}, base, &part);
            // A tile outside the shown part is marked not shown and keeps its old quads.
            if (!s.tile_shown[t][0]) continue;
            const float fe = float(e);
            // Corners are local to the object: the shown part's position is subtracted.
            SetCorners(s.quads[t], float(part.left - sx), float(part.top - sy),
                       float(part.right - sx), float(part.bottom - sy));
            std::copy_n(s.quads[t], 8, s.transformed_quads[t]);
            // Texture coordinates run 0..1 across the tile's own edge: with edge 256, a part
            // starting at x 300 in the tile at 256 gives u 44 / 256 = 0.171875.
            SetCorners(s.tex_coords[t], float(part.left - tx) / fe, float(part.top - ty) / fe,
                       float(part.right - tx) / fe, float(part.bottom - ty) / fe);
        }
    }
    return true;
}

}  // namespace

void BuildTileQuads(GraphicObject* object) {
    if (!object) return;
    // Only a source change recuts the tiles and copies quads into transformed_quads; otherwise
    // zoom and rotation act on transformed_quads as they stand.
    if ((object->dirty & kDirtySource) && !CutTilesToSource(object)) return;
    FinishRebuild(object);
}

void BuildVertexList(GraphicObject* object) {
    if (!object) return;
    GraphicObjectState& s = object->live;
    const int32_t n = std::clamp(object->count, 0, kMaxListVertices);
    // Positions are copied every time, so zoom and rotation start from the untransformed list.
    std::copy_n(&s.quads[0][0], 2 * n, &s.transformed_quads[0][0]);
    const auto e = float(object->tile_edge);
    if ((object->dirty & kDirtySource) && e > 0.0f) {
        s.visible = 1;
        const float* v = &s.quads[0][0];
        float* uv = &s.tex_coords[0][0];
        for (int32_t k = 0; k < n; ++k) {
            // Example: x 300, offset 44, edge 256 gives u 1.0. With a zero or negative edge, the
            // texture coordinates and visible stay as they were.
            uv[2 * k] = (v[2 * k] - s.offset_x) / e;
            uv[2 * k + 1] = (v[2 * k + 1] - s.offset_y) / e;
        }
    }
    FinishRebuild(object);
}

void BuildColorQuads(GraphicObject* object) {
    if (!object) return;
    GraphicObjectState& s = object->live;
    if (object->dirty & kDirtySource) {
        object->dirty &= ~kDirtySource;
        s.visible = 1;
        for (int32_t q = 0; q < EntryCount(object); ++q) {
            const float* c = s.quads[q];
            // Read from x at [0] and [3] and y at [4] and [7], truncated toward zero (10.7 becomes
            // 10). Unlike the tile cut, the source rectangle is used as it stands, not offset.
            const RECT quad{int32_t(c[0]), int32_t(c[4]), int32_t(c[3]), int32_t(c[7])};
            RECT part;
            // A quad outside the source rectangle keeps its corners and is drawn whole.
            if (GetRectIntersection(quad, s.source_rect, &part)) {
                SetCorners(s.transformed_quads[q], float(part.left), float(part.top),
                           float(part.right), float(part.bottom));
            }
        }
    }
    FinishRebuild(object);
}

void DisplaceObjectMeshD3D(GraphicObject* object, const int32_t d[8]) {
    // A zero or negative size would divide the bilinear weights by zero, so nothing moves.
    if (!object || !d || object->width <= 0 || object->height <= 0) return;
    GraphicObjectState& s = object->live;
    const float w = float(object->width), h = float(object->height);
    // Bilinear in the values at the four corners: top-left, top-right, bottom-left,
    // bottom-right.
    auto at = [&](float tl, float tr, float bl, float br, float u, float v) {
        // Example: x values 10 at the top-left and 30 at the top-right, with width 512, give 10 +
        // 20 * 256 / 512 = 20 at u 256 on the top edge.
        const float left = tl + (bl - tl) * v / h, right = tr + (br - tr) * v / h;
        return left + (right - left) * u / w;
    };
    int32_t t = 0;
    // Mesh tiles step 256 over the object's size, numbered row by row up to the entry count; a
    // last tile's far corners may lie past the width or height, where the weights extrapolate.
    for (int32_t ty = 0; float(ty) < h && t < EntryCount(object); ty += kMeshStep) {
        for (int32_t tx = 0; float(tx) < w && t < EntryCount(object); tx += kMeshStep, ++t) {
            float* quad = s.transformed_quads[t];
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of corner picks the right edge and bit 1 the bottom edge, matching the
                // quad's corner order.
                const float u = float(tx + (corner & 1) * kMeshStep);
                const float v = float(ty + (corner >> 1) * kMeshStep);
                quad[corner] += at(float(d[0]), float(d[2]), float(d[4]), float(d[6]), u, v);
                quad[4 + corner] += at(float(d[1]), float(d[3]), float(d[5]), float(d[7]), u, v);
            }
        }
    }
}

}  // namespace engine
