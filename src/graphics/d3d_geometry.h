// The geometry the Direct3D renderer draws objects from: one quad per texture tile of an image
// object (cut to the source rectangle), a vertex list with its texture coordinates, or the
// colour quads of a polygon object; then zoom and rotation about the object's centre. The
// builders work on the live state in object-local coordinates (the position is added when
// drawing) and run only when the object's transform or source changed. Single precision.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

namespace engine {

// Each rebuilds the transformed geometry of the object's live state from its untransformed
// geometry, and clears the dirty bits when it ran to its end.
void BuildTileQuads(GraphicObject* object);
void BuildVertexList(GraphicObject* object);
void BuildColorQuads(GraphicObject* object);

// Adds a bilinear displacement to the corners of the transformed tile quads: x from
// d[0] (top-left), d[2] (top-right), d[4] (bottom-left), d[6] (bottom-right) of the object's
// rectangle, and y from d[1], d[3], d[5], d[7] at the same corners. It lasts until the next
// rebuild.
void DisplaceObjectMeshD3D(GraphicObject* object, const int32_t d[8]);

}  // namespace engine
