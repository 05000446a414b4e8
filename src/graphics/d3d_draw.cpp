/*
 * Draws graphic objects through the Direct3D device by filling one shared array of pretransformed
 * vertices and issuing indexed primitives. DrawObjectD3D draws the children marked to come first,
 * rebuilds the quads when the transform or source is dirty, draws the object by its draw kind
 * (image tiles, vertex list or colour quads), then draws the remaining children. Image tiles are
 * repeated across the screen (chain), wobbled line by line (quake) or drawn plainly.
 * DrawObjectThumbD3D follows the same order for a scaled thumbnail. InitTLVertices must run before
 * any drawing: it sets the vertex fields that the drawing here never writes.
 */
#include "graphics/d3d_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/d3d_geometry.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_states.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"

namespace engine {

namespace d3d = platform::d3d;

// Scratch vertices overwritten by every draw; quads and lines use only the first four.
d3d::TLVertex g_TLVertices[kTLVertexCount];
// One quad in strip order; its first two indices also serve the quake's two-vertex lines.
const uint16_t g_awStripIndices[4] = {0, 1, 2, 3};
// 0, 1, 2 and so on, set by InitTLVertices, so a vertex list draws its vertices in order.
uint16_t g_awVertexIndices[kTLVertexCount];
// Indexed by object->primitive, 0 to 2; DrawVertexList refuses larger values.
const d3d::PrimitiveType g_adwPrimitiveTypes[3] = {d3d::PrimitiveType::TriangleList,
                                                   d3d::PrimitiveType::TriangleStrip,
                                                   d3d::PrimitiveType::TriangleFan};
uint32_t g_dwClearColor;
// Non-zero on frames that move the quake phase on; other draws of the same state leave the phase
// as it is.
uint8_t g_bFrameUpdate;

namespace {

constexpr uint32_t kChainX = 1;
constexpr uint32_t kChainY = 2;
// Shifts vertices by half a pixel so that texels line up with pixel centres.
constexpr float kHalfPixel = 0.5f;

// The image is read as an array of surface pointers, one per tile; the callers take t from loops
// up to EntryCount.
d3d::Surface* Tile(const GraphicObject* object, int32_t t) {
    if (!object->image) return nullptr;
    return static_cast<d3d::Surface* const*>(object->image)[t];
}

void DrawPrimitive(d3d::PrimitiveType type, uint32_t vertices, const uint16_t* indices,
                   uint32_t index_count) {
    g_pD3DDevice->DrawIndexedPrimitive(type, d3d::kFvfTLVertex, g_TLVertices, vertices, indices,
                                       index_count, 0);
}

void DrawStrip() {
    DrawPrimitive(d3d::PrimitiveType::TriangleStrip, 4, g_awStripIndices, 4);
}

// Vertices 0..3 of a quad at (dx, dy), in strip order, with its texture coordinates.
void PlaceQuad(const float quad[8], const float uv[8], float dx, float dy) {
    // quad and uv hold the four x (or u) values first and then the four y (or v) values.
    for (int i = 0; i < 4; ++i) {
        g_TLVertices[i].x = quad[i] + dx;
        g_TLVertices[i].y = quad[4 + i] + dy;
        g_TLVertices[i].u = uv[i];
        g_TLVertices[i].v = uv[4 + i];
    }
}

// The live quads are copied into the transformed ones, then the builder of the draw kind runs; the
// live state is used whichever state is drawn.
void RebuildIfDirty(GraphicObject* object) {
    if (!(object->dirty & (kDirtyTransform | kDirtySource))) return;
    GraphicObjectState& live = object->live;
    // The rows past state_rows are zero in both.
    std::memcpy(live.transformed_quads, live.quads,
                std::min<size_t>(object->state_rows, kObjectQuads) * sizeof(live.quads[0]));
    // Any other draw kind keeps the copied quads as they are.
    switch (object->draw_kind) {
        case kDrawImageTiles:
            BuildTileQuads(object);
            break;
        case kDrawVertexList:
            BuildVertexList(object);
            break;
        case kDrawColourQuads:
            BuildColorQuads(object);
            break;
    }
}

// drawn_first picks either the children flagged kInheritDrawBefore or all the others, so each
// child is drawn once across a pair of calls.
void DrawChildren(GraphicObject* object, bool use_live, bool drawn_first) {
    for (uint32_t i = 0; i < object->child_count; ++i) {
        GraphicObject* child = object->children[i];
        if (child && ((child->inherit & kInheritDrawBefore) != 0) == drawn_first) {
            DrawObjectD3D(child, use_live);
        }
    }
}

// The visible tiles, unrepeated and unwobbled, at the state's position.
void DrawPlainTiles(GraphicObject* object, const GraphicObjectState& s) {
    // Tiles without a texture, or with tile_shown cleared, are skipped.
    for (int32_t t = 0; t < EntryCount(object); ++t) {
        d3d::Surface* texture = Tile(object, t);
        if (!texture || !s.tile_shown[t][0]) continue;
        SetD3DTexture(texture);
        PlaceQuad(s.transformed_quads[t], s.tex_coords[t], s.x - kHalfPixel, s.y - kHalfPixel);
        DrawStrip();
    }
}

void DrawTiles(GraphicObject* object, GraphicObjectState& s, bool use_live) {
    // All four vertices take the state's one colour; the chained, quake and plain paths never set
    // the diffuse themselves.
    for (int i = 0; i < 4; ++i) g_TLVertices[i].diffuse = s.packed_colour;
    SetD3DBlendMode(int32_t(object->blend));
    // A chained object repeats every textured tile and ignores tile_shown and quake; otherwise the
    // quake chooses between the wobbling and plain paths.
    if (object->chain != 0) {
        for (int32_t t = 0; t < EntryCount(object); ++t) {
            d3d::Surface* texture = Tile(object, t);
            if (!texture) continue;
            SetD3DTexture(texture);
            DrawChainedTile(object, s.transformed_quads[t], s.tex_coords[t], use_live);
        }
    } else if (!s.quake_on) {
        DrawPlainTiles(object, s);
    } else {
        DrawQuakeTiles(object, s);
    }
}

void DrawVertexList(GraphicObject* object, const GraphicObjectState& s) {
    d3d::Surface* texture = Tile(object, 0);
    // The count is clamped to 0..kTLVertexCount, so it never runs past the shared array.
    const auto n = uint32_t(std::clamp(object->count, 0, int32_t(kTLVertexCount)));
    if (!texture || n == 0 || object->primitive > 2) return;
    SetD3DBlendMode(int32_t(object->blend));
    SetD3DTexture(texture);
    // The quad and texture-coordinate arrays are read as flat pairs: vertex i at 2i and 2i + 1.
    const float* v = &s.transformed_quads[0][0];
    const float* uv = &s.tex_coords[0][0];
    for (uint32_t i = 0; i < n; ++i) {
        g_TLVertices[i].x = v[2 * i] + s.x - kHalfPixel;
        g_TLVertices[i].y = v[2 * i + 1] + s.y - kHalfPixel;
        g_TLVertices[i].u = uv[2 * i];
        g_TLVertices[i].v = uv[2 * i + 1];
        g_TLVertices[i].diffuse = s.packed_colour;
    }
    DrawPrimitive(g_adwPrimitiveTypes[object->primitive], n, g_awVertexIndices, n);
}

// A position in whole pixels, towards zero. Positions come from the script and the animations
// unchecked and may lie past the 32-bit integers.
int64_t WholePixels(float v) {
    // NaN fails v == v and gives 0; the clamp keeps the value inside the range of int64_t before
    // the conversion.
    if (!(v == v)) return 0;
    return int64_t(std::clamp(v, -1.0e18f, 1.0e18f));
}

// The first repeat of a chained axis and how many repeats reach into the screen.
void ChainAxis(int64_t start, int32_t size, int32_t screen, int64_t* first, int32_t* count) {
    // % keeps the sign of start, so a positive remainder moves back one size to begin at or left
    // of 0. Start 130, size 100, screen 800: r = 30 - 100 = -70, repeats at -70, 30, ... 730,
    // count 9; start -130 gives r = -30 and also 9.
    int64_t r = start % size;
    if (r > 0) r -= size;
    *first = r;
    *count = 0;
    // One draw per step, so a size of 1 on an 800-pixel axis gives 800 repeats.
    for (int64_t p = r; p < screen; p += size) ++*count;
}

}  // namespace

// Depth 0, rhw 1 and no specular for every vertex, as pretransformed vertices need; the result is
// always 1.
uint32_t InitTLVertices() {
    for (uint32_t i = 0; i < kTLVertexCount; ++i) {
        g_TLVertices[i].z = 0.0f;
        g_TLVertices[i].rhw = 1.0f;
        g_TLVertices[i].specular = 0;
        g_awVertexIndices[i] = uint16_t(i);
    }
    g_dwClearColor = 0;
    return 1;
}

float SinF(float radians) {
    return std::sin(radians);
}

// Null objects and a missing device draw nothing. An undrawn state hides the children too, while a
// state that is invisible or has alpha below 1 still draws them.
void DrawObjectD3D(GraphicObject* object, bool use_live) {
    if (!object || !g_pD3DDevice) return;
    GraphicObjectState& s = use_live ? object->live : object->snapshot;
    if (!IsStateDrawn(s)) return;
    DrawChildren(object, use_live, true);
    // The rebuild runs before the visibility test, so quads are rebuilt even for an object not
    // drawn this time.
    RebuildIfDirty(object);
    if (s.visible && s.alpha >= 1) {
        switch (object->draw_kind) {
            case kDrawImageTiles:
                DrawTiles(object, s, use_live);
                break;
            case kDrawVertexList:
                DrawVertexList(object, s);
                break;
            case kDrawColourQuads:
                DrawColorQuads(object, use_live);
                break;
        }
    }
    DrawChildren(object, use_live, false);
}

// Untextured, each entry with its own four corner colours; unlike tiles, no half-pixel shift is
// applied.
void DrawColorQuads(GraphicObject* object, bool use_live) {
    if (!object || !g_pD3DDevice) return;
    const GraphicObjectState& s = use_live ? object->live : object->snapshot;
    if (!IsStateDrawn(s)) return;
    SetD3DTexture(nullptr);
    SetD3DBlendMode(int32_t(object->blend));
    // Corner u values, then v values; they have no effect while no texture is bound.
    static const float kUnitUv[8] = {0, 1, 0, 1, 0, 0, 1, 1};
    for (int32_t q = 0; q < EntryCount(object); ++q) {
        // The corner colours with the object's alpha applied, so that fades show.
        PlaceQuad(s.transformed_quads[q], kUnitUv, s.x, s.y);
        for (int i = 0; i < 4; ++i) g_TLVertices[i].diffuse = s.shaded_colours[q][i];
        DrawStrip();
    }
}

// An unchained axis is drawn once, at its position cut to whole pixels; a chained axis repeats the
// quad by the object's width or height.
void DrawChainedTile(GraphicObject* object, const float quad[8], const float uv[8], bool use_live) {
    const GraphicObjectState& s = use_live ? object->live : object->snapshot;
    // Deleted or newly made states draw nothing.
    if (s.flags & (kStateDeleted | kStateNew)) return;
    // A repeat needs a size: zero or less would never move on.
    if (((object->chain & kChainX) && object->width <= 0) ||
        ((object->chain & kChainY) && object->height <= 0)) {
        return;
    }
    int64_t x0 = WholePixels(s.x), y0 = WholePixels(s.y);
    int32_t columns = 1, rows = 1;
    if (object->chain & kChainX)
        ChainAxis(x0, object->width, int32_t(kD3DScreenWidth), &x0, &columns);
    if (object->chain & kChainY)
        ChainAxis(y0, object->height, int32_t(kD3DScreenHeight), &y0, &rows);
    for (int32_t j = 0; j < rows; ++j) {
        // Each row starts again at the first column's x; the inner loop moves the quad right by
        // one width per repeat.
        PlaceQuad(quad, uv, float(x0) - kHalfPixel,
                  float(y0) - kHalfPixel + float(j) * float(object->height));
        for (int32_t k = 0; k < columns; ++k) {
            DrawStrip();
            for (int i = 0; i < 4; ++i) g_TLVertices[i].x += float(object->width);
        }
    }
}

// Draws each tile as one horizontal slice per texel row, each slice moved sideways by sin(rad)
// times quake_amplitude_x, with rad rising by quake_amplitude_y per line. At zoom 100 a slice is a
// one-pixel line, otherwise a strip zoom_y / 100 pixels tall.
void DrawQuakeTiles(GraphicObject* object, GraphicObjectState& s) {
    // The phase moves only on frame updates, by the period times the step over QUAKE_FRAME_MS.
    if (g_bFrameUpdate) {
        s.quake_phase += float(s.quake_period) * s.quake_amplitude_y / QUAKE_FRAME_MS;
    }
    const auto edge = int32_t(object->tile_edge);
    const float fe = float(edge);
    float row_start = s.quake_phase, rad = s.quake_phase;
    for (int32_t t = 0; t < EntryCount(object); ++t) {
        // The tiles of one row wobble alike; each row goes on from where the last one ended.
        if (t == 0 || s.quads[t][4] != s.quads[t - 1][4]) row_start = rad;
        rad = row_start;
        SetD3DTexture(Tile(object, t));
        const float* q = s.transformed_quads[t];
        const float* uv = s.tex_coords[t];
        const float zoom = s.zoom_y / 100.0f;
        float top = s.y + q[4] - kHalfPixel;
        for (int32_t l = 0; l < edge; ++l) {
            const float off = SinF(rad) * s.quake_amplitude_x - kHalfPixel;
            // v comes from the line within the tile, so the tile's own v coordinates are not used.
            const float v = float(l) / fe;
            g_TLVertices[0].x = g_TLVertices[2].x = s.x + q[0] + off;
            g_TLVertices[1].x = g_TLVertices[3].x = s.x + q[1] + off;
            g_TLVertices[0].u = uv[0], g_TLVertices[1].u = uv[1];
            g_TLVertices[2].u = uv[2], g_TLVertices[3].u = uv[3];
            if (s.zoom_y == 100.0f) {
                // The line list uses vertices 0 and 1 only: one horizontal line per texel row, at
                // the tile top plus l.
                g_TLVertices[0].y = g_TLVertices[1].y = s.y + q[4] + float(l) - kHalfPixel;
                g_TLVertices[0].v = g_TLVertices[1].v = v;
                DrawPrimitive(d3d::PrimitiveType::LineList, 2, g_awStripIndices, 2);
            } else {
                // Slices stack from the tile top, each zoom pixels tall: with zoom_y 200 a
                // 64-texel tile becomes 64 strips of 2 pixels, 128 in all.
                g_TLVertices[0].y = g_TLVertices[1].y = top;
                g_TLVertices[2].y = g_TLVertices[3].y = top + zoom;
                g_TLVertices[0].v = g_TLVertices[1].v = v;
                g_TLVertices[2].v = g_TLVertices[3].v = (float(l) + zoom) / fe;
                DrawStrip();
                top += zoom;
            }
            rad += s.quake_amplitude_y;
        }
    }
}

// Draws the live state into a thumbnail scaled by scale_x and scale_y; it needs both kShowObject
// and kShowPriority in show_bits instead of IsStateDrawn.
void DrawObjectThumbD3D(GraphicObject* object, float scale_x, float scale_y) {
    if (!object || !g_pD3DDevice) return;
    GraphicObjectState& s = object->live;
    const uint32_t shown = kShowObject | kShowPriority;
    if ((s.show_bits & shown) != shown) return;
    for (uint32_t i = 0; i < object->child_count; ++i) {
        GraphicObject* child = object->children[i];
        if (child && (child->inherit & kInheritDrawBefore)) {
            DrawObjectThumbD3D(child, scale_x, scale_y);
        }
    }
    // With a thumbnail name, an object made from that name is drawn in place of this one's image,
    // at the thumbnail's origin and scaled, then destroyed; when it cannot be made, the children
    // drawn last are skipped too.
    if (object->thumb_name[0]) {
        GraphicObject* stand_in = CreateGraphicObject(object->thumb_name, 0, nullptr, 0);
        if (!stand_in) return;
        SetObjectPosition(stand_in, 0, 0, 0);
        // Only this object's visibility, alpha, colour and blend are used from here on.
        RebuildIfDirty(object);
        if (s.visible) {
            RebuildIfDirty(stand_in);
            if (s.alpha >= 1 && stand_in->draw_kind == kDrawImageTiles) {
                for (int i = 0; i < 4; ++i) g_TLVertices[i].diffuse = s.packed_colour;
                SetD3DBlendMode(int32_t(object->blend));
                const GraphicObjectState& t = stand_in->live;
                for (int32_t k = 0; k < EntryCount(stand_in); ++k) {
                    d3d::Surface* texture = Tile(stand_in, k);
                    if (!texture || !t.tile_shown[k][0]) continue;
                    SetD3DTexture(texture);
                    float quad[8];
                    for (int i = 0; i < 4; ++i) {
                        // Only the quad is scaled; the offset is just the half pixel, so the image
                        // sits at the top-left corner.
                        quad[i] = t.transformed_quads[k][i] * scale_x;
                        quad[4 + i] = t.transformed_quads[k][4 + i] * scale_y;
                    }
                    PlaceQuad(quad, t.tex_coords[k], -kHalfPixel, -kHalfPixel);
                    DrawStrip();
                }
            }
        }
        // The stand-in leaves no texture bound behind it.
        SetD3DTexture(nullptr);
        DestroyGraphicObject(stand_in, true);
    } else if (s.visible && s.alpha >= 1) {
        // As in the frame, without repeats, quake or scaling.
        if (object->draw_kind == kDrawImageTiles) {
            for (int i = 0; i < 4; ++i) g_TLVertices[i].diffuse = s.packed_colour;
            SetD3DBlendMode(int32_t(object->blend));
            DrawPlainTiles(object, s);
        } else if (object->draw_kind == kDrawVertexList) {
            DrawVertexList(object, s);
        } else {
            // Any other draw kind is drawn as colour quads.
            DrawColorQuads(object, true);
        }
    }
    // Children not marked to draw first come last, as in the frame.
    for (uint32_t i = 0; i < object->child_count; ++i) {
        GraphicObject* child = object->children[i];
        if (child && !(child->inherit & kInheritDrawBefore)) {
            DrawObjectThumbD3D(child, scale_x, scale_y);
        }
    }
}

}  // namespace engine
