/*
 * Builds graphic objects from named definitions, plain image files, a solid colour, raw pixels or
 * an existing object, and registers the top-level ones. CreateGraphicObject allocates a zeroed
 * object and looks up a definition. Without one, it loads the name as an image file. With one, it
 * loads the animation through hooks, then either Direct3D colour quads or an image, then applies
 * the definition's look and placement. It then attaches the object to its parent and recurses into
 * the definition's children. g_child_depth and g_tree_objects are shared across that recursion and
 * bound one tree. Any failure goes through FailCreation, which gives back what was taken, and
 * FinishObject is the last step of every path that succeeds. The Add functions check g_nObjects
 * against kMaxObjects before creating and return 0 or null when RegisterObject refuses.
 */
#include "graphics/object_create.h"
#include "common/shared_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gamefiles/def_records.h"
#include "graphics/canvas.h"
#include "graphics/composite_image.h"
#include "graphics/d3d_back_end.h"
#include "graphics/graphic_defs.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_cache.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"

namespace engine {

namespace {

// Definitions may name each other, and themselves, as children; a chain deeper than this is a
// loop. Depth alone does not bound the tree: a definition naming itself four times would build
// 4^8 objects at the last level.
constexpr int kMaxChildDepth = 8;
// Nesting depth of CreateGraphicObject calls made for children; while it is 0 a call starts a new
// tree and resets g_tree_objects.
int g_child_depth = 0;
int g_tree_objects = 0;  // objects made for the tree being built

// calloc leaves every field zero or null. cell_names are pointed at the object's own buffers, so
// any byte copy of an object must point them again (CopyForClone does).
GraphicObject* AllocateObject() {
    auto* object = static_cast<GraphicObject*>(std::calloc(1, sizeof(GraphicObject)));
    if (!object) return nullptr;
    for (int i = 0; i < kObjectCells; ++i) object->cell_names[i] = object->cell_name_buffers[i];
    return object;
}

// snprintf truncates to the array and always terminates; a null name becomes empty.
void CopyName(char (&to)[kObjectNameSize], const char* from) {
    std::snprintf(to, sizeof(to), "%s", from ? from : "");
}

// The image request of an object: shareable unless its animation edits its cells, textured
// for the Direct3D renderer.
uint32_t ImageRequest(bool shareable) {
    uint32_t flags = shareable ? IMAGE_SHAREABLE : 0;
    if (IsDirect3DRenderer()) flags |= IMAGE_TEXTURED;
    return flags;
}

// First byte of a two-byte character; HasExtension skips the byte after it, so a second byte equal
// to a slash or backslash is not taken for a separator.
bool IsLeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
}

// True when the file part of a name (after its last backslash) holds a dot.
bool HasExtension(const char* name) {
    // Example: for a name like dir.v1\sky the last separator moves file to "sky", which has no
    // dot, so the result is false although the folder part has one.
    const char* file = name;
    for (const char* p = name; *p; ++p) {
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            ++p;
        } else if (*p == '\\' || *p == '/') {
            file = p + 1;
        }
    }
    return std::strchr(file, '.') != nullptr;
}

void* LoadImageByName(const char* name, int32_t* width, int32_t* height, uint32_t* tiles,
                      uint32_t* edge) {
    // Names loaded this way always ask for a shareable image.
    const uint32_t flags = ImageRequest(true);
    if (HasExtension(name)) {
        return LoadCachedImage(flags, name, width, height, nullptr, tiles, edge, 0);
    }
    // Without an extension the three endings are tried in this order, and the first that loads
    // wins; for "sky" that is sky.epa, then sky.tga, then sky.bmp.
    for (const char* extension : {".epa", ".tga", ".bmp"}) {
        const std::string candidate = std::string(name) + extension;
        void* image =
            LoadCachedImage(flags, candidate.c_str(), width, height, nullptr, tiles, edge, 0);
        if (image) return image;
    }
    return nullptr;
}

// Expects width and height already set: the source rectangle covers the whole object, and pitch is
// four bytes per pixel of that width.
void InitState(GraphicObject* object, int32_t alpha) {
    GraphicObjectState& s = object->live;
    s.zoom_x = s.zoom_y = 100;
    s.alpha = alpha;
    s.red = s.green = s.blue = 255;
    s.show_bits = kShowAll;
    s.visible = 1;
    s.source_rect = RECT{0, 0, object->width, object->height};
    object->pitch = uint32_t(object->width) * 4;
}

// Last step of every successful creation: everything is marked for redraw, animation references
// are taken when the hook exists, and the snapshot is flagged new.
void FinishObject(GraphicObject* object) {
    object->dirty = kDirtyAll;
    if (Hooks().init_anim_refs) object->anim_refs = Hooks().init_anim_refs(object);
    object->snapshot.flags = kStateNew;
}

void AppendChild(GraphicObject* parent, GraphicObject* child) {
    // Grows by 10 when the array is empty or at most one slot is free. Example: capacity 10 with 9
    // children grows to 20 before the tenth is stored. On allocation failure the child is neither
    // stored nor given a parent.
    if (parent->child_capacity == 0 || parent->child_capacity - parent->child_count <= 1) {
        const uint32_t capacity = parent->child_capacity + 10;
        auto* grown = static_cast<GraphicObject**>(std::calloc(capacity, sizeof(GraphicObject*)));
        if (!grown) return;
        if (parent->children) {
            std::memcpy(grown, parent->children, parent->child_count * sizeof(GraphicObject*));
        }
        std::free(parent->children);
        parent->children = grown;
        parent->child_capacity = capacity;
    }
    parent->children[parent->child_count++] = child;
    child->parent = parent;
}

// Places one axis of a new object: its centre and position, given the definition's centre and
// position when it has them. screen is 400 for x (the middle) and 600 for y (the bottom).
void PlaceAxis(const GraphicObject* parent, uint32_t inherit, bool has_centre, float centre,
               bool has_pos, float pos, float size_centre, float parent_pos, float parent_centre,
               float screen, float* out_pos, float* out_centre, bool* derived) {
    // Without a parent, the pivot defaults to size_centre. Example on x, width 200: cx 100 and pos
    // 400 - 100 = 300, so the pivot sits on the screen middle. On y the pivot defaults to the
    // height, so the bottom stands on 600.
    float x = 0, cx = has_centre ? centre : size_centre;
    if (!parent) {
        *out_centre = cx;
        *out_pos = has_pos ? pos : screen - cx;
        return;
    }
    // derived is shared by both axes, so a missing centre on either one makes PlaceObject add
    // kInheritCentre.
    if (!has_centre) *derived = true;
    if (has_pos) {
        // Example: parent at 100 with centre 50 (pivot 150), child pos 30 with kInheritPlacement
        // gives x 130 and cx 150 - 130 = 20, putting the pivots together.
        x = (inherit & kInheritPlacement) ? parent_pos + pos : pos;
        // The pivot falls on the parent's pivot.
        if (!has_centre) cx = parent_pos + parent_centre - x;
    } else {
        // Without a position, an inheriting child puts its pivot on the parent's pivot; otherwise
        // it is placed as a top-level object on that axis.
        x = (inherit & kInheritPlacement) ? parent_pos + parent_centre - cx : screen - cx;
    }
    *out_pos = x;
    *out_centre = cx;
}

// Cell slots are emptied after release; the main image pointer is left, since every caller frees
// the object next.
void ReleaseObjectImages(GraphicObject* object) {
    if (object->image) ReleaseImage(object->image);
    for (void*& cell : object->cell_images) {
        if (cell) ReleaseImage(cell);
        cell = nullptr;
    }
    if (void* data = AnimeDataOf(object)) CallHook(Hooks().release_anime_data, data);
}

// A failed creation gives back everything it took, children made so far included.
GraphicObject* FailCreation(GraphicObject* object) {
    while (object->child_count > 0) DestroyGraphicObject(object->children[0], true);
    // The loop over children ends only because destroying a child takes it out of this array;
    // afterwards the object is unlinked from its parent, shifting later siblings down so their
    // order stays.
    if (object->parent) {
        GraphicObject* parent = object->parent;
        for (uint32_t i = 0; i < parent->child_count; ++i) {
            if (parent->children[i] != object) continue;
            std::memmove(&parent->children[i], &parent->children[i + 1],
                         (parent->child_count - i - 1) * sizeof(GraphicObject*));
            parent->children[--parent->child_count] = nullptr;
            break;
        }
    }
    ReleaseObjectImages(object);
    std::free(object->children);
    std::free(object);
    // Returning null lets every caller write return FailCreation(object).
    return nullptr;
}

// The back buffer's alpha is what the blending left there (a half-transparent picture over an
// opaque one leaves about three quarters), not how much of the picture shows: a capture drawn
// with it would come out darker than the screen it was taken from. Where anything was drawn
// the capture shows the colour as it was seen, as the software renderer's canvas does; where
// nothing was drawn it stays clear, so that the levels below still show through.
void MakeDrawnPixelsOpaque(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Any non-zero alpha becomes 0xFF, keeping the colour, e.g. 0xC0336699 becomes 0xFF336699;
        // pixels with alpha 0 keep their bytes.
        if (pixels[i] >> 24) pixels[i] |= 0xFF000000u;
    }
}

void* LoadDefinitionImage(const GraphicDef& def, GraphicObject* object, uint32_t flags) {
    uint32_t tiles = 0, edge = 0;
    int32_t w = 0, h = 0;
    void* image = nullptr;
    // Layers at or above kBlendPolygonBase, or negative, are polygons.
    const bool polygon = def.iLayer >= int32_t(kBlendPolygonBase) || def.iLayer < 0;
    const int32_t parts = std::clamp(def.iBlendCount, 0, kGraphicDefMaxBlends);
    // No source file: a canvas of the definition's size; for a polygon in vertex mode its fill is
    // the first vertex's w0.
    if (def.szSrc[0] == '\0') {
        uint32_t fill = 0;
        if (polygon && def.iPointMode == kPointsVertex && def.iPointCount > 0) {
            fill = uint32_t(reinterpret_cast<const GraphicVertex*>(def.aiPointArea)->w0);
        }
        image = LoadCanvasImage(flags, object->name, def.iXSize, def.iYSize, fill, &tiles, &edge,
                                parts, def.aBlend);
        w = def.iXSize;
        h = def.iYSize;
    } else if (parts == 0) {
        image =
            LoadCachedImage(flags, def.szSrc, &w, &h, nullptr, &tiles, &edge, uint32_t(def.iColor));
    } else {
        image = LoadCompositeImage(flags, def.szSrc, &w, &h, nullptr, &tiles, &edge,
                                   uint32_t(def.iColor), parts, def.aBlend);
    }
    // Size, tile count and tile edge are written even when the load failed; the caller then fails
    // the creation.
    object->width = w;
    object->height = h;
    SetObjectCount(object, int32_t(tiles));
    object->tile_edge = edge;
    return image;
}

// Direct3D polygons: one colour quad per vertex entry.
bool AddDefinitionQuads(const GraphicDef& def, GraphicObject* object) {
    // False fails the whole creation: a Direct3D polygon needs vertex mode and at least one point.
    if (def.iPointMode != kPointsVertex || def.iPointCount <= 0) return false;
    // Alpha 255 makes AddVertexQuad store the definition colours unscaled; ApplyDefinitionLook
    // scales them later.
    object->live.alpha = 255;
    const auto* vertices = reinterpret_cast<const GraphicVertex*>(def.aiPointArea);
    // Capped at kGraphicDefMaxVertices here; AddVertexQuad also stops at kObjectQuads.
    const int32_t n = std::min(def.iPointCount, kGraphicDefMaxVertices);
    for (int32_t k = 0; k < n; ++k) {
        const GraphicVertex& v = vertices[k];
        AddVertexQuad(object,
                      VertexQuad{v.x0, v.y0, v.x1, v.y1, v.x2, v.y2, v.x3, v.y3, uint32_t(v.w0),
                                 uint32_t(v.w1), uint32_t(v.w2), uint32_t(v.w3)});
    }
    // The size comes from the definition, not from the quads.
    object->width = def.iXSize;
    object->height = def.iYSize;
    object->dirty = kDirtyAll;
    return true;
}

void ApplyDefinitionLook(const GraphicDef& def, GraphicObject* object, GraphicObject* parent) {
    GraphicObjectState& s = object->live;
    // Zoom comes from the parent when inheriting at creation, else from the scale flags, else
    // stays as InitState set it; one scale serves both axes unless kGdScale2 is set.
    if (parent && (object->inherit & kInheritZoomAtCreation)) {
        s.zoom_x = parent->live.zoom_x;
        s.zoom_y = parent->live.zoom_y;
    } else if (def.dwFlags & kGdScale) {
        s.zoom_x = def.fScale;
        s.zoom_y = (def.dwFlags & kGdScale2) ? def.fScale2 : def.fScale;
    }
    s.alpha = (def.dwFlags & kGdAlpha) ? def.iAlpha : 255;
    // The stored alpha is not clamped; only the value used for quad scaling is.
    const int32_t a = std::clamp(s.alpha, 0, 255);
    if (def.dwFlags & kGdRgbColor) {
        const uint32_t rgb = uint32_t(def.iRgbColor);
        // Example: iRgbColor 0x336699 gives red 0x33, green 0x66, blue 0x99.
        s.red = int32_t((rgb >> 16) & 0xFF);
        s.green = int32_t((rgb >> 8) & 0xFF);
        s.blue = int32_t(rgb & 0xFF);
        s.packed_colour = PackObjectColour(s.alpha, s.red, s.green, s.blue);
    } else {
        s.packed_colour = PackObjectColour(s.alpha, 255, 255, 255);
    }
    // The two point modes are taken as the draw kind as they are; any other mode draws the image
    // tiles.
    object->draw_kind = (def.iPointMode == kPointsPolygonMask || def.iPointMode == kPointsVertex)
                            ? uint32_t(def.iPointMode)
                            : kDrawImageTiles;
    if (object->draw_kind == kDrawVertexList) {
        // The point list is laid over the quad storage from quads[0][0], 2 * n floats, and the
        // object count becomes n.
        const int32_t n = std::clamp(def.iPointCount, 0, kGraphicDefMaxPoints);
        float* points = &s.quads[0][0];
        for (int32_t k = 0; k < 2 * n; ++k) points[k] = float(def.aiPointArea[k]);
        SetObjectCount(object, n);
        object->primitive = uint32_t(def.iPolygonMask);
    } else if (object->draw_kind == kDrawColourQuads && object->blend >= kBlendPolygonBase &&
               a != 255) {
        // Quads added with alpha 255 are scaled here once by the clamped definition alpha.
        for (int32_t k = 0; k < std::min(object->count, kObjectQuads); ++k) {
            ScaleQuadAlpha(s.shaded_colours[k], a);
        }
    }
    s.rotation_x = def.fXDegree;
    s.rotation_y = def.fYDegree;
    s.rotation_z = def.fZDegree;
    // Only a definition that sets kGdShow with iShow 0 restricts the show bits.
    s.show_bits = ((def.dwFlags & kGdShow) && def.iShow == 0) ? kShowPriority : kShowAll;
    s.visible = 1;
}

void PlaceObject(GraphicObject* object, GraphicObject* parent, int32_t slot, const GraphicDef* def,
                 int32_t source_x, int32_t source_y) {
    GraphicObjectState& s = object->live;
    const uint32_t flags = def ? def->dwFlags : 0;
    bool derived = false;
    float x, y;
    // Default pivots are the horizontal middle (width / 2, integer division) and the bottom edge
    // (height).
    PlaceAxis(parent, object->inherit, flags & kGdXCenter, def ? def->fXCenter : 0, flags & kGdXPos,
              def ? def->fXPos : 0, float(object->width / 2), parent ? parent->live.x : 0,
              parent ? parent->live.centre_x : 0, 400, &x, &s.centre_x, &derived);
    PlaceAxis(parent, object->inherit, flags & kGdYCenter, def ? def->fYCenter : 0, flags & kGdYPos,
              def ? def->fYPos : 0, float(object->height), parent ? parent->live.y : 0,
              parent ? parent->live.centre_y : 0, 600, &y, &s.centre_y, &derived);
    if (derived) object->inherit |= kInheritCentre;
    if (parent) {
        s.x = x;
        s.y = y;
    } else {
        // Stood on the bottom edge at the slot, unless the definition places it.
        SetObjectPositionSlot(object, slot, 0);
        // The slot sets both coordinates; only the axes the definition places are overridden.
        if (flags & kGdXPos) s.x = x;
        if (flags & kGdYPos) s.y = y;
    }
    // Reset after any narrowing to a shown part, so it covers the object's current size.
    s.source_rect = RECT{0, 0, object->width, object->height};
    s.source_rect_change = RECT{0, 0, 0, 0};
    SetObjectSourceOffset(object, source_x, source_y, 0);
}

GraphicObject* CreateFromImageFile(GraphicObject* object, const char* name, int32_t slot,
                                   GraphicObject* parent) {
    // No definition exists here, so PlaceObject gets no definition and every axis uses its
    // default.
    int32_t w = 0, h = 0;
    uint32_t tiles = 0, edge = 0;
    object->image = LoadImageByName(name, &w, &h, &tiles, &edge);
    // The object is not yet in the parent's list, so FailCreation has nothing to unlink.
    if (!object->image) return FailCreation(object);
    object->width = w;
    object->height = h;
    SetObjectCount(object, int32_t(tiles));
    object->tile_edge = edge;
    object->priority = kDefaultLayer;
    InitState(object, 255);
    if (parent && (object->inherit & kInheritZoomAtCreation)) {
        object->live.zoom_x = parent->live.zoom_x;
        object->live.zoom_y = parent->live.zoom_y;
    }
    object->live.packed_colour = PackObjectColour(255, 255, 255, 255);
    PlaceObject(object, parent, slot, nullptr, 0, 0);
    if (parent) AppendChild(parent, object);
    FinishObject(object);
    return object;
}

}  // namespace

GraphicObject* CreateGraphicObject(const char* name, int32_t slot, GraphicObject* parent,
                                   uint32_t inherit) {
    // A null name, or graphics not up, gives null before anything is allocated.
    if (!name || !g_bGraphicsUp) return nullptr;
    // Counts are per tree: only a top-level call resets them, so children count toward their root.
    if (g_child_depth == 0) g_tree_objects = 0;
    GraphicObject* object = AllocateObject();
    if (!object) return nullptr;
    ++g_tree_objects;
    CopyName(object->name, name);
    // Inherit bits only mean something for a child; a top-level object keeps zero.
    if (parent) object->inherit = inherit;
    const GraphicDef* found = FindGraphicDef(name);
    if (!found) return CreateFromImageFile(object, name, slot, parent);
    const GraphicDef def = *found;  // the next lookup may overwrite the spare record

    bool shareable = true;
    // With an animation whose kind is non-zero, the image is shareable only when the hook reports
    // no cell operations.
    if (def.szAnime[0] != '\0' && Hooks().load_anime_file) {
        object->anim_kind = Hooks().load_anime_file(object, def.szAnime);
        if (object->anim_kind != 0 && Hooks().has_no_cell_ops) {
            shareable = Hooks().has_no_cell_ops(object);
        }
    }
    object->blend = uint32_t(def.iLayer);
    const bool polygon = def.iLayer >= int32_t(kBlendPolygonBase) || def.iLayer < 0;
    // Direct3D draws polygons as colour quads, so no image is loaded; other renderers load an
    // image even for polygons.
    if (polygon && IsDirect3DRenderer()) {
        if (!AddDefinitionQuads(def, object)) return FailCreation(object);
    } else {
        object->image = LoadDefinitionImage(def, object, ImageRequest(shareable));
        if (!object->image) return FailCreation(object);
    }
    object->chain = (def.dwFlags & kGdChain) ? uint32_t(def.iChain) : 0;
    CopyName(object->def_name, def.szName);
    CopyName(object->thumb_name, def.szThumb);
    object->priority = def.iType != 0 ? def.iType : kDefaultLayer;
    // Rows of the image keep its own width when only a part of it is shown.
    const uint32_t image_pitch = uint32_t(object->width) * 4;

    // A shown part that does not lie inside the image is not taken.
    int32_t source_x = 0, source_y = 0;
    // The part is used only when width and height are positive and IsRectInImage accepts it;
    // otherwise the whole image shows.
    if ((def.dwFlags & kGdFilePos) && def.aiFilePos[2] > 0 && def.aiFilePos[3] > 0 &&
        IsRectInImage(object->image, def.aiFilePos[0], def.aiFilePos[1], def.aiFilePos[2],
                      def.aiFilePos[3])) {
        source_x = def.aiFilePos[0];
        source_y = def.aiFilePos[1];
        object->width = def.aiFilePos[2];
        object->height = def.aiFilePos[3];
    }
    InitState(object, 255);
    // InitState set pitch from the narrowed width, so the image pitch is put back.
    object->pitch = image_pitch;
    ApplyDefinitionLook(def, object, parent);
    PlaceObject(object, parent, slot, &def, source_x, source_y);
    // Attached before its children are built, so they see a complete parent chain.
    if (parent) AppendChild(parent, object);

    // Beyond the depth limit children are silently not built, and g_tree_objects stops the loop
    // once the tree reaches kMaxObjectsPerDefinition; a child that fails is skipped.
    if (g_child_depth < kMaxChildDepth) {
        ++g_child_depth;
        const int32_t children = std::clamp(def.iChildCount, 0, kGraphicDefMaxChildren);
        for (int32_t i = 0; i < children && g_tree_objects < kMaxObjectsPerDefinition; ++i) {
            CreateGraphicObject(def.aszChildName[i], slot, object, uint32_t(def.aiChildValue[i]));
        }
        --g_child_depth;
    }
    // Kind 1 starts with 1u for any object; kind 2 starts with 3u only for a child.
    if (object->anim_kind == 1) {
        CallHook(Hooks().start_animation, object, 1u, object->anim_streams[0]);
    } else if (object->anim_kind == 2 && parent) {
        CallHook(Hooks().start_animation, object, 3u, object->anim_streams[0]);
    }
    FinishObject(object);
    return object;
}

GraphicObject* CreateColorObject(uint32_t blend, int32_t width, int32_t height, uint32_t colour) {
    if (!g_bGraphicsUp || width <= 0 || height <= 0) return nullptr;
    GraphicObject* object = AllocateObject();
    if (!object) return nullptr;
    // Blends below the polygon base are moved into the polygon range by adding the base.
    object->blend = blend < kBlendPolygonBase ? blend + kBlendPolygonBase : blend;
    std::snprintf(object->name, sizeof(object->name), "$CLR$%x", colour);
    object->width = width;
    object->height = height;
    InitState(object, 255);
    // The centre is fixed at 128 on both axes whatever the size, and the object starts hidden.
    object->live.centre_x = 128;
    object->live.centre_y = 128;
    object->live.visible = 0;
    if (IsDirect3DRenderer()) {
        // Corners run top-left, top-right, bottom-left, bottom-right, matching the bounding box
        // AddVertexQuad computes.
        AddVertexQuad(object, VertexQuad{0, 0, width, 0, 0, height, width, height, colour, colour,
                                         colour, colour});
        object->draw_kind = kDrawColourQuads;
    } else {
        object->image = LoadCanvasImage(IMAGE_SHAREABLE, object->name, width, height, colour,
                                        nullptr, nullptr, 0, nullptr);
        if (!object->image) return FailCreation(object);
    }
    object->live.packed_colour = PackObjectColour(255, 255, 255, 255);
    FinishObject(object);
    return object;
}

GraphicObject* CreateObjectFromPixels(const uint32_t* pixels, int32_t width, int32_t height,
                                      int32_t priority) {
    if (!g_bGraphicsUp || !pixels || width <= 0 || height <= 0) return nullptr;
    GraphicObject* object = AllocateObject();
    if (!object) return nullptr;
    uint32_t tiles = 0, edge = 0;
    // The image is always requested shareable.
    object->image = CreateImageFromPixels(ImageRequest(true), pixels, width, height, &tiles, &edge);
    if (!object->image) return FailCreation(object);
    CopyName(object->name, kPixelsImageName);
    object->priority = priority;
    object->width = width;
    object->height = height;
    SetObjectCount(object, int32_t(tiles));
    object->tile_edge = edge;
    InitState(object, 255);
    // Pivot at the bottom middle, as PlaceObject's defaults give.
    object->live.centre_x = float(width / 2);
    object->live.centre_y = float(height);
    object->live.packed_colour = PackObjectColour(255, 255, 255, 255);
    FinishObject(object);
    return object;
}

namespace {

GraphicObject* CopyForClone(GraphicObject* source) {
    if (!g_bGraphicsUp || !source) return nullptr;
    GraphicObject* clone = AllocateObject();
    if (!clone) return nullptr;
    // Byte copy of the whole object; the lines after reset what must not be shared with the
    // source.
    std::memcpy(static_cast<void*>(clone), source, sizeof(GraphicObject));
    clone->clone = 1;
    // The copied pointers would aim into the source's buffers.
    for (int i = 0; i < kObjectCells; ++i) clone->cell_names[i] = clone->cell_name_buffers[i];
    // Scaled pixel buffers are left for the clone to make for itself.
    clone->live.scaled_pixels = nullptr;
    clone->snapshot.scaled_pixels = nullptr;
    clone->live.flags = 0;
    clone->child_capacity = clone->child_count = 0;
    clone->children = nullptr;
    clone->anim_refs = nullptr;
    clone->id = 0;
    // A clone belongs to no tree: it is not among its source's parent's children, and that
    // parent may be freed before it.
    clone->parent = nullptr;
    // The clone holds its own references, so it keeps working after its source is freed.
    if (clone->image) AddImageRef(clone->image);
    for (void* cell : clone->cell_images) {
        if (cell) AddImageRef(cell);
    }
    if (void* data = AnimeDataOf(clone)) CallHook(Hooks().hold_anime_data, data);
    return clone;
}

}  // namespace

GraphicObject* CloneGraphicObject(GraphicObject* source) {
    GraphicObject* clone = CopyForClone(source);
    if (!clone) return nullptr;
    // Same start rule as creation, but asked of the source's parent, since the clone's is always
    // null.
    if (clone->anim_kind == 1) {
        CallHook(Hooks().start_animation, clone, 1u, clone->anim_streams[0]);
    } else if (clone->anim_kind == 2 && source->parent) {
        CallHook(Hooks().start_animation, clone, 3u, clone->anim_streams[0]);
    }
    FinishObject(clone);
    return clone;
}

GraphicObject* CloneGraphicObjectRect(GraphicObject* source, int32_t x, int32_t y, int32_t source_x,
                                      int32_t source_y, int32_t width, int32_t height) {
    // The part must lie inside the image, or drawing would read past it.
    if (!source || width <= 0 || height <= 0 ||
        !IsRectInImage(source->image, source_x, source_y, width, height)) {
        return nullptr;
    }
    GraphicObject* clone = CopyForClone(source);
    if (!clone) return nullptr;
    // Called before the overrides, so dirty is set again below.
    FinishObject(clone);
    clone->live.x = float(x);
    clone->live.y = float(y);
    clone->width = width;
    clone->height = height;
    clone->live.source_rect = RECT{0, 0, width, height};
    SetObjectSourceOffset(clone, source_x, source_y, 0);
    clone->live.show_bits = kShowAll;
    clone->dirty = kDirtyAll;
    return clone;
}

void FreeUnregisteredObject(GraphicObject* object) {
    if (object) DestroyGraphicObject(object, true);
}

// Add operations.

GraphicObject* AddObjectRelPtr(const char* name, int32_t slot, uint32_t id,
                               int32_t relative_priority) {
    // Refused before building when the object table is full.
    if (g_nObjects >= kMaxObjects) return nullptr;
    GraphicObject* object = CreateGraphicObject(name, slot, nullptr, 0);
    if (!object) return nullptr;
    // The definition's priority is offset and wraps around instead of overflowing; a failed
    // registration returns null.
    object->priority = WrapAdd(object->priority, relative_priority);
    return RegisterObject(object, id) ? object : nullptr;
}

uint32_t AddObjectRel(const char* name, int32_t slot, uint32_t id, int32_t relative_priority) {
    GraphicObject* object = AddObjectRelPtr(name, slot, id, relative_priority);
    return object ? object->id : 0;
}

uint32_t AddObject(const char* name, int32_t slot, int32_t priority, uint32_t id) {
    if (g_nObjects >= kMaxObjects) return 0;
    GraphicObject* object = CreateGraphicObject(name, slot, nullptr, 0);
    if (!object) return 0;
    object->priority = priority;
    return RegisterObject(object, id) ? object->id : 0;
}

uint32_t AddColorObject(uint32_t blend, uint32_t colour, int32_t priority, uint32_t id) {
    if (g_nObjects >= kMaxObjects) return 0;
    GraphicObject* object = CreateColorObject(blend, kScreenWidth, kScreenHeight, colour);
    if (!object) return 0;
    object->priority = priority;
    return RegisterObject(object, id) ? object->id : 0;
}

GraphicObject* AddChildObject(GraphicObject* parent, const char* name, uint32_t inherit) {
    if (!parent) return nullptr;
    if (inherit == kOwnedObject) {
        // The object is made top-level and registered; its relative priority is the parent's
        // priority rounded down to a multiple of kLevelPriorityBand, added to the definition's.
        const int32_t band = parent->priority / kLevelPriorityBand * kLevelPriorityBand;
        GraphicObject* object = AddObjectRelPtr(name, 0, 0, band);
        if (object) object->owner = parent;
        return object;
    }
    // Any other inherit value makes a real child with slot -1.
    return CreateGraphicObject(name, -1, parent, inherit);
}

uint32_t AddScreenCaptureObject(uint32_t id, int32_t relative_priority) {
    if (!g_bGraphicsUp || g_nObjects >= kMaxObjects) return 0;
    GraphicObject* object = nullptr;
    if (IsDirect3DRenderer()) {
        DibCanvas* canvas = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
        if (!canvas) return 0;
        // The canvas is destroyed whether or not the read-back or the object creation succeeds.
        if (Direct3D().ReadBackFrame(canvas->pixels)) {
            MakeDrawnPixelsOpaque(canvas->pixels, size_t(kScreenWidth) * kScreenHeight);
            object = CreateObjectFromPixels(canvas->pixels, kScreenWidth, kScreenHeight, 1);
        }
        DestroyCanvas(canvas);
    } else if (g_pWindowCanvas) {
        // The software renderer's window canvas pixels are used directly, without changing alpha.
        object = CreateObjectFromPixels(g_pWindowCanvas->pixels, kScreenWidth, kScreenHeight, 1);
    }
    if (!object) return 0;
    object->priority = 1 + relative_priority;
    return RegisterObject(object, id) ? object->id : 0;
}

uint32_t AddClonedObject(GraphicObject* source, int32_t /*slot*/, uint32_t id,
                         int32_t priority_base) {
    if (!source || g_nObjects >= kMaxObjects) return 0;
    GraphicObject* clone = CloneGraphicObject(source);
    if (!clone) return 0;
    // Priorities from definitions and the script wrap around rather than overflow.
    clone->priority = WrapAdd(source->priority % kLevelPriorityBand, priority_base);
    return RegisterObject(clone, id) ? clone->id : 0;
}

uint32_t AddVertexQuad(GraphicObject* object, const VertexQuad& q) {
    // Returns 0 without change when the object is null or already holds kObjectQuads quads.
    if (!object || object->count >= kObjectQuads) return 0;
    GraphicObjectState& s = object->live;
    const int32_t k = object->count;
    // Each quad row holds the four x values, then the four y values.
    const float corners[8] = {float(q.x0), float(q.x1), float(q.x2), float(q.x3),
                              float(q.y0), float(q.y1), float(q.y2), float(q.y3)};
    std::memcpy(s.quads[k], corners, sizeof(corners));
    std::memcpy(s.transformed_quads[k], corners, sizeof(corners));
    const uint32_t colours[4] = {q.c0, q.c1, q.c2, q.c3};
    std::memcpy(s.corner_colours[k], colours, sizeof(colours));
    std::memcpy(s.shaded_colours[k], colours, sizeof(colours));
    // A negative alpha clears every corner's alpha byte; one below 255 scales it.
    if (s.alpha < 0) {
        for (uint32_t& c : s.shaded_colours[k]) c &= 0x00FFFFFFu;
    } else if (s.alpha < 255) {
        ScaleQuadAlpha(s.shaded_colours[k], s.alpha);
    }
    SetObjectCount(object, k + 1);
    // Example: corners (0,0),(50,0),(0,30),(50,30) give box 0,0,50,30, which is joined into the
    // source rectangle.
    const RECT box{std::min(q.x0, q.x2), std::min(q.y0, q.y1), std::max(q.x1, q.x3),
                   std::max(q.y2, q.y3)};
    RECT joined;
    GetRectUnion(s.source_rect, box, &joined);
    s.source_rect = joined;
    return 1;
}

void ScaleQuadAlpha(uint32_t colours[4], int32_t level) {
    for (int i = 0; i < 4; ++i) {
        // Example: alpha 0xFF at level 128 gives (255 * 128) >> 8 = 127; level 255 gives 254, and
        // only the low byte of the product is kept.
        const uint32_t a = ((colours[i] >> 24) * uint32_t(level)) >> 8;
        colours[i] = (colours[i] & 0x00FFFFFFu) | ((a & 0xFF) << 24);
    }
}

void SetQuadAlpha(uint32_t colours[4], uint32_t value) {
    // The alpha byte is replaced by the low byte of value; colour bytes stay.
    for (int i = 0; i < 4; ++i) colours[i] = (colours[i] & 0x00FFFFFFu) | ((value & 0xFF) << 24);
}

}  // namespace engine
