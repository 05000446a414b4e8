// Object properties: the only way the script, the animations and the controls change a
// graphic object. Each operation writes the live state, passes the change on to the children
// that inherit it (before the object itself changes), keeps the packed colour up to date and
// sets the dirty bits that make the renderers rebuild the geometry.
//
// The last argument of most setters is the accumulate flag: a set with it adds (new - old) to
// the property's change field, a set without it clears the change; an add with it adds the
// amount to the change, an add without it leaves the change alone. Saved games store each
// value minus its change. Unless said otherwise an operation does nothing for a null object
// or while graphics are down.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"
#include "graphics/graphic_object.h"

namespace engine {

// Position and placement.
void SetObjectPosition(GraphicObject* object, float x, float y, uint32_t accumulate);
void MoveObjectBy(GraphicObject* object, float dx, float dy, uint32_t accumulate);
void SetObjectPositionSlot(GraphicObject* object, int32_t slot, uint32_t accumulate);
int32_t GetObjectPositionSlot(GraphicObject* object);
void GetObjectPosition(GraphicObject* object, float* x, float* y);
void GetObjectPositionInt(GraphicObject* object, int32_t* x, int32_t* y);
void GetObjectSize(GraphicObject* object, int32_t* w, int32_t* h);
void SetObjectCentre(GraphicObject* object, float cx, float cy);
void ShiftObjectCentre(GraphicObject* object, float dx, float dy);
uint32_t SetObjectOffset(GraphicObject* object, float x, float y);
uint32_t AddObjectOffset(GraphicObject* object, float dx, float dy);
uint32_t GetObjectOffset(GraphicObject* object, float* x, float* y);
void SetObjectPositionByCentre(GraphicObject* object, float x, float y, uint32_t accumulate);

// Zoom (percent) and rotation (degrees, kept in [0, 360)).
void SetObjectZoom(GraphicObject* object, float zoom, uint32_t accumulate);
void AddObjectZoom(GraphicObject* object, float d, uint32_t accumulate);
void SetObjectZoomXY(GraphicObject* object, float zx, float zy, uint32_t accumulate);
void AddObjectZoomXY(GraphicObject* object, float dx, float dy, uint32_t accumulate);
void SetObjectSizePixels(GraphicObject* object, int32_t w, int32_t h, uint32_t accumulate);
float GetObjectZoomX(GraphicObject* object);
uint32_t GetObjectZoom(GraphicObject* object, float* zx, float* zy);
void SetObjectRotation(GraphicObject* object, float z, uint32_t accumulate);
void AddObjectRotation(GraphicObject* object, float dz, uint32_t accumulate);
void SetObjectRotationXYZ(GraphicObject* object, float x, float y, float z, uint32_t accumulate);
void AddObjectRotationXYZ(GraphicObject* object, float dx, float dy, float dz, uint32_t accumulate);
float GetObjectRotationZ(GraphicObject* object);
uint32_t GetObjectRotationXYZ(GraphicObject* object, float* x, float* y, float* z);
// An angle brought into [0, 360); angles that are not finite become 0.
float ReduceAngle(float degrees);

// Alpha and tint.
void SetObjectAlpha(GraphicObject* object, int32_t alpha, uint32_t accumulate);
void AddObjectAlpha(GraphicObject* object, int32_t d, uint32_t accumulate);
int32_t GetObjectAlpha(GraphicObject* object);
void SetObjectTint(GraphicObject* object, int32_t r, int32_t g, int32_t b, uint32_t accumulate);
void AddObjectTint(GraphicObject* object, int32_t dr, int32_t dg, int32_t db, uint32_t accumulate);
uint32_t GetObjectTint(GraphicObject* object, int32_t* r, int32_t* g, int32_t* b);

// Source.
void SetObjectSourceRect(GraphicObject* object, const RECT* r, uint32_t accumulate);
void AddObjectSourceRect(GraphicObject* object, const RECT* d, uint32_t accumulate);
uint32_t GetObjectSourceRect(GraphicObject* object, RECT* out);
void SetObjectSourceOffset(GraphicObject* object, int32_t x, int32_t y, uint32_t accumulate);
void SetObjectSourceOffsetSize(GraphicObject* object, int32_t x, int32_t y, int32_t w, int32_t h,
                               uint32_t accumulate);
void CopyRectIntoObjectImage(GraphicObject* object, int32_t cell, int32_t x, int32_t y, int32_t w,
                             int32_t h, int32_t sx, int32_t sy);

// Quake (drawn by the Direct3D renderer only).
uint32_t SetObjectQuake(GraphicObject* object, float amplitude_x, float amplitude_y,
                        uint32_t period);
uint32_t AddObjectQuake(GraphicObject* object, float dx, float dy, uint32_t dperiod);
uint32_t GetObjectQuake(GraphicObject* object, float* phase, float* amplitude_x, float* amplitude_y,
                        uint32_t* period);

// Show bits: mode & 7 is 1 (bit 1), 3 (bits 1 and 2) or 4 (bit 4); mode bit 8 does the same
// for every child first.
constexpr uint32_t kShowModeChildren = 8;
void SetObjectShowBits(GraphicObject* object, uint32_t on, uint32_t mode);
void ShowObjectsAtPriority(int32_t priority, uint32_t on);
void ShowObjectsInPriorityRange(int32_t lo, int32_t hi, uint32_t on);
uint32_t IsObjectPriorityShown(GraphicObject* object);

// Other.
uint32_t HitTestObject(GraphicObject* object, int32_t px, int32_t py);
GraphicObject* FindObjectByPriorityAndName(int32_t priority, const char* name);
uint32_t GetObjectCloneFlag(GraphicObject* object);
uint32_t GetObjectAnimKind(GraphicObject* object);
const char* GetObjectAnimName(GraphicObject* object, int32_t i);
void* GetObjectAnimParam(GraphicObject* object, uint32_t number);
void DisplaceObjectMesh(GraphicObject* object, const int32_t displacements[8]);

}  // namespace engine
