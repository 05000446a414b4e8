// Making graphic objects: from a graphic definition or an image file, as a flat colour, from
// raw pixels (screen captures) and by cloning; and the add operations that make an object and
// register it in the object list. Objects made without registration are children of another
// object or private objects of a transition or the text engine.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

namespace engine {

// Priority of an object whose definition names no layer.
constexpr int32_t kDefaultLayer = 5;

// The most objects one creation builds, its definition's children and theirs included;
// children past it are left out, as children that fail to load are.
constexpr int kMaxObjectsPerDefinition = 256;

GraphicObject* CreateGraphicObject(const char* name, int32_t slot, GraphicObject* parent,
                                   uint32_t inherit);
GraphicObject* CreateColorObject(uint32_t blend, int32_t width, int32_t height, uint32_t colour);
GraphicObject* CreateObjectFromPixels(const uint32_t* pixels, int32_t width, int32_t height,
                                      int32_t priority);
GraphicObject* CloneGraphicObject(GraphicObject* source);
GraphicObject* CloneGraphicObjectRect(GraphicObject* source, int32_t x, int32_t y, int32_t source_x,
                                      int32_t source_y, int32_t width, int32_t height);

uint32_t AddObjectRel(const char* name, int32_t slot, uint32_t id, int32_t relative_priority);
GraphicObject* AddObjectRelPtr(const char* name, int32_t slot, uint32_t id,
                               int32_t relative_priority);
uint32_t AddObject(const char* name, int32_t slot, int32_t priority, uint32_t id);
uint32_t AddColorObject(uint32_t blend, uint32_t colour, int32_t priority, uint32_t id);
// inherit 0xFFFFFFFF: a registered object in the parent's band owned by the parent; any
// other value: a true child of the parent, not registered.
constexpr uint32_t kOwnedObject = 0xFFFFFFFFu;
GraphicObject* AddChildObject(GraphicObject* parent, const char* name, uint32_t inherit);
uint32_t AddScreenCaptureObject(uint32_t id, int32_t relative_priority);
uint32_t AddClonedObject(GraphicObject* source, int32_t slot, uint32_t id, int32_t priority_base);

// One quad: corners top-left, top-right, bottom-left, bottom-right and their colours.
struct VertexQuad {
    int32_t x0, y0, x1, y1, x2, y2, x3, y3;
    uint32_t c0, c1, c2, c3;
};
uint32_t AddVertexQuad(GraphicObject* object, const VertexQuad& quad);
void ScaleQuadAlpha(uint32_t colours[4], int32_t level);
void SetQuadAlpha(uint32_t colours[4], uint32_t value);

// Frees a made object that was never registered, with its children and references.
void FreeUnregisteredObject(GraphicObject* object);

}  // namespace engine
