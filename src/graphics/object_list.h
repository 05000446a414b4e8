// The object list: every top-level graphic object in one list sorted by priority (later
// entries are drawn over earlier ones), its ids, deferred deletion and the snapshot.
//
// After each drawn frame the list and every object's live state are copied into the snapshot,
// which is what that frame showed; transitions draw it as the old screen. So a deleted object
// leaves the live frame at once but is freed only after a snapshot has recorded its deletion.
// Game thread only.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

namespace engine {

constexpr uint32_t kObjectListSize = 1024;
constexpr uint32_t kMaxObjects = 1023;
constexpr uint32_t kAutoIdBit = 0x80000000u;
constexpr uint32_t kNotInList = 0xFFFFFFFFu;
constexpr int32_t kLevelPriorityBand = 30;

extern GraphicObject* g_apObjects[kObjectListSize];
extern uint32_t g_nObjects;
extern GraphicObject* g_apSnapshotObjects[kObjectListSize];
extern uint32_t g_nSnapshotObjects;
extern uint32_t g_dwNextAutoId;

// The layer number of a named layer ("background" 1 ... "allcolor" 25), 0 when unknown.
int32_t LayerOfName(const char* name);

// Empties both lists (graphics start); objects are not freed.
void ResetObjectLists();

// Registers a made object under the id (0: an automatic id) after those of its priority. A
// live object holding the id is deleted. False when the list is full: the object is freed.
bool RegisterObject(GraphicObject* object, uint32_t id);

void DeleteObject(GraphicObject* object);
GraphicObject* MarkObjectDeleted(GraphicObject* object);
uint32_t MarkChildrenDeleted(GraphicObject* object);
void DeleteObjectsAtPriority(int32_t priority);
void DeleteObjectsFromPriority(int32_t priority);
void DeleteObjectsInRange(int32_t from, int32_t to);  // from <= priority < to
void ClearObjectList();
void PurgeDeletedObjects();
bool DestroyGraphicObject(GraphicObject* object, bool force);
void ReassignOwnedObjects(GraphicObject* object);
void DestroyAllObjects();
void SnapshotObjects();

GraphicObject* FindGraphicObject(uint32_t id);
GraphicObject* FindObjectByPriority(int32_t priority, uint32_t* cursor);
GraphicObject* FindObjectInPriorityRange(int32_t lo, int32_t hi, uint32_t* cursor);
GraphicObject* NextLiveObject(uint32_t* cursor);
GraphicObject* NextChildObject(GraphicObject* object, uint32_t* cursor);
GraphicObject* GetChildObjectAt(GraphicObject* object, uint32_t* index);
uint32_t IndexOfLiveObject(GraphicObject* object);
uint32_t IsObjectRegistered(GraphicObject* object);
void SetObjectPriority(GraphicObject* object, int32_t priority);
uint32_t MoveObjectWithinPriority(uint32_t id, int32_t n);
uint32_t DetachObjectFromParent(GraphicObject* child, uint32_t id);

// True when the live flags say deleted.
inline bool IsObjectDeleted(const GraphicObject* object) {
    return (object->live.flags & (kStateDeleted | kStateNew)) != 0;
}

// True when a state is drawn: neither deleted nor new in it, and both show bits set.
inline bool IsStateDrawn(const GraphicObjectState& s) {
    const uint32_t shown = kShowObject | kShowPriority;
    return !(s.flags & (kStateDeleted | kStateNew)) && (s.show_bits & shown) == shown;
}

// Objects taken out of the list by ClearObjectList that the snapshot still shows; they are
// freed by the purge after the next snapshot.
uint32_t ClearedObjectCount();

}  // namespace engine
