// Drawing graphic objects with the Direct3D renderer: one object tree (the children drawn
// before the object, the object, the other children) from its live or its snapshot state, as
// image tiles (optionally repeated across the screen, or wobbled line by line by the quake),
// a textured vertex list, or untextured colour quads; and the thumbnail variant.
//
// Every draw fills the first vertices of the shared buffer g_TLVertices, which the glyph,
// weather, particle and transition drawing of the other subsystems use as well. Image tiles
// are placed half a pixel up and left so that texel centres fall on pixel centres; colour
// quads are placed on whole pixels. All draws happen inside the frame's scene.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"
#include "platform/d3d/types.h"

namespace engine {

constexpr uint32_t kTLVertexCount = 1024;
constexpr float QUAKE_FRAME_MS = 33.3f;

extern platform::d3d::TLVertex g_TLVertices[kTLVertexCount];
extern const uint16_t g_awStripIndices[4];
extern uint16_t g_awVertexIndices[kTLVertexCount];
extern const platform::d3d::PrimitiveType g_adwPrimitiveTypes[3];
extern uint32_t g_dwClearColor;
extern uint8_t g_bFrameUpdate;  // the quake moves on only in updating frames

// z 0, rhw 1 and specular 0 in every vertex, the index table 0..1023, clear colour 0; 1.
uint32_t InitTLVertices();

void DrawObjectD3D(GraphicObject* object, bool use_live);
void DrawColorQuads(GraphicObject* object, bool use_live);
void DrawChainedTile(GraphicObject* object, const float quad[8], const float uv[8], bool use_live);
void DrawQuakeTiles(GraphicObject* object, GraphicObjectState& state);
// For save thumbnails: an object whose definition names a thumbnail image is drawn as that
// image, scaled so that it comes out at its own size when the frame is shrunk.
void DrawObjectThumbD3D(GraphicObject* object, float scale_x, float scale_y);

// The single-precision sine of the quake, the transitions and the weather.
float SinF(float radians);

}  // namespace engine
