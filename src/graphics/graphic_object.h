// The graphic object: one heap record per drawable thing (background, character, window,
// button, colour fill, screen capture, effect sprite) with its image, its drawing kind, its
// place in an object tree and two copies of its changeable state: the live state the game
// changes and the snapshot state the last drawn frame used.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/shared_helpers.h"

namespace engine {

// Renderers (bits 0 to 30 of g_dwRenderer; bit 31 = full screen when graphics started).
constexpr uint32_t RENDERER_D3D = 1;
constexpr uint32_t RENDERER_SOFT = 4;
constexpr uint32_t RENDERER_FULL_SCREEN = 0x80000000u;

// Blend values: 0 to 7 image blends, 11 to 18 the same blends for polygons and colour fills.
constexpr uint32_t kBlendPolygonBase = 11;

// Drawing kinds.
constexpr uint32_t kDrawImageTiles = 0;
constexpr uint32_t kDrawVertexList = 1;
constexpr uint32_t kDrawColourQuads = 2;

// Dirty bits: what the renderer's geometry step must rebuild.
constexpr uint32_t kDirtyTransform = 1;
constexpr uint32_t kDirtySource = 2;
constexpr uint32_t kDirtyPosition = 4;
constexpr uint32_t kDirtyAll = 7;

// State flags.
constexpr uint32_t kStateDeleted = 1;
constexpr uint32_t kStateNew = 2;
constexpr uint32_t kStateChildDeleted = 4;

// Show bits; an object is drawn only when kShowObject and kShowPriority are both set.
constexpr uint32_t kShowObject = 1;
constexpr uint32_t kShowKept = 2;
constexpr uint32_t kShowPriority = 4;
constexpr uint32_t kShowAll = 7;

// Inherit flags: how a child follows its parent.
constexpr uint32_t kInheritPlacement = 1;
constexpr uint32_t kInheritPosition = 2;
constexpr uint32_t kInheritZoom = 4;
constexpr uint32_t kInheritRotation = 8;
constexpr uint32_t kInheritAlpha = 16;
constexpr uint32_t kInheritDrawBefore = 32;
constexpr uint32_t kInheritZoomAtCreation = 64;
constexpr uint32_t kInheritCentre = 0x10000;

constexpr int kObjectCells = 10;
constexpr int kObjectStreams = 6;
constexpr int kObjectQuads = 256;
constexpr int kObjectNameSize = 32;

// Timeline references of an object; made and closed by the animation code.
struct AnimRefList;

struct GraphicObjectState {
    uint32_t flags;
    uint32_t visible;  // non-zero when the geometry step found something of it on screen
    uint32_t show_bits;
    float x, x_change, y, y_change;  // top-left corner on the 800 x 600 screen
    float centre_x, centre_y;        // pivot of zoom and rotation, from the top-left corner
    float rotation_x, rotation_x_change, rotation_y, rotation_y_change, rotation_z,
        rotation_z_change;
    float zoom_x, zoom_y, zoom_x_change, zoom_y_change;  // percent
    int32_t alpha, alpha_change;
    int32_t red, red_change, green, green_change, blue, blue_change;
    // Direct3D: the diffuse colour 0xAARRGGBB; software: the level 0..255.
    uint32_t packed_colour;
    int32_t source_x, source_y, source_x_change, source_y_change;
    RECT source_rect;  // the shown part, relative to the source offset
    RECT source_rect_change;
    // Software work fields: the clipped part of the source and where it lands.
    int32_t visible_left, visible_top, visible_right, visible_bottom;
    int32_t dest_x, dest_y;
    uint32_t* scaled_pixels;  // the zoomed copy of the image
    int32_t scaled_x, scaled_y, scaled_width, scaled_height;
    float offset_x, offset_y;  // extra drawing offset
    // Per tile or quad: four corner x, then four corner y, relative to x, y.
    float quads[kObjectQuads][8];
    union {
        float tex_coords[kObjectQuads][8];         // kinds 0 and 1: four u, then four v
        uint32_t corner_colours[kObjectQuads][4];  // kind 2: 0xAARRGGBB per corner
    };
    float transformed_quads[kObjectQuads][8];
    union {
        uint32_t tile_shown[kObjectQuads][4];      // kind 0: [k][0] non-zero when drawn
        uint32_t shaded_colours[kObjectQuads][4];  // kind 2: corner colours with the alpha
    };
    uint8_t quake_on;
    float quake_phase, quake_amplitude_x, quake_amplitude_y;
    uint32_t quake_period;
};

struct GraphicObject {
    uint32_t clone;  // 1: made by cloning; shares its source's cell images and animation
    uint32_t id;
    uint32_t blend;
    uint32_t chain;
    uint32_t dirty;
    int32_t priority;
    int32_t width, height;
    void* image;  // pixels (software) or the texture array (Direct3D)
    uint32_t pitch;
    uint32_t draw_kind;
    int32_t count;  // tiles, vertices or quads (set through SetObjectCount)
    // The rows of the per-tile and per-quad state arrays the object has ever used: the rows
    // past them are still as the object was made, zero, in both states.
    uint32_t state_rows;
    uint32_t tile_edge;
    uint32_t primitive;
    uint32_t anim_kind;  // 0 none, 1 or 2: the animation file's version
    void* cell_images[kObjectCells];
    char* cell_names[kObjectCells];
    char cell_name_buffers[kObjectCells][kObjectNameSize];
    uint32_t cell_pitches[kObjectCells];
    void* anim_streams[kObjectStreams];  // the first also holds the loaded file
    char name[kObjectNameSize];
    char def_name[kObjectNameSize];
    char thumb_name[kObjectNameSize];
    GraphicObject* parent;
    GraphicObject* owner;
    uint32_t inherit;
    uint32_t child_capacity;
    uint32_t child_count;
    GraphicObject** children;
    AnimRefList* anim_refs;
    GraphicObjectState live;
    GraphicObjectState snapshot;
};

// The animation data an object holds, named by its first stream that is set: a file may leave
// out stream 1 and still have others, and its data must be let go of all the same.
inline void* AnimeDataOf(const GraphicObject* object) {
    for (void* stream : object->anim_streams) {
        if (stream) return stream;
    }
    return nullptr;
}

// The tiles or quads of the object the per-tile and per-quad state arrays hold: its count,
// never more than the arrays have.
inline int32_t EntryCount(const GraphicObject* object) {
    return std::clamp(object->count, 0, kObjectQuads);
}

// Sets the object's tiles, vertices or quads; the rows it has ever used grow with the count
// (a vertex list fills a row for every four vertices, and so never more rows than vertices).
inline void SetObjectCount(GraphicObject* object, int32_t count) {
    object->count = count;
    object->state_rows = std::max(object->state_rows, uint32_t(EntryCount(object)));
}

// The renderer chosen at graphics start and whether graphics are up (graphics_system.cpp).
extern uint32_t g_dwRenderer;
extern uint32_t g_bGraphicsUp;

inline bool IsDirect3DRenderer() {
    return (g_dwRenderer & ~RENDERER_FULL_SCREEN) == RENDERER_D3D;
}

// The packed colour of an alpha and a tint, each clamped to 0..255: Direct3D a << 24 | R << 16
// | G << 8 | B; software a x ((R + G + B) / 3) / 255.
uint32_t PackObjectColour(int32_t alpha, int32_t red, int32_t green, int32_t blue);

}  // namespace engine
