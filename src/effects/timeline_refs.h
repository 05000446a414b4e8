// Per-object timeline references. A timeline step holds a plain pointer to the graphic object
// it changes, while the graphics core destroys objects at its own pace (the purge after the
// snapshot, loading a game, shut-down). So every object carries a list of the timelines that
// have steps on it, with a count per timeline; destroying the object stops those steps first.
//
// The graphics core makes the list in every object constructor and closes it when it destroys
// the object, through the two hooks InstallTimelineGraphicsHooks puts in. The purge destroys an
// object while it is still in the object list, so that the end of a step stopped this way is
// still applied to it. Game thread only.
#pragma once

#include <cstdint>

namespace engine {

struct GraphicObject;
class AnimManager;

// The only kind of reference: timeline steps.
constexpr uint32_t kAnimRefTimeline = 1;

// One timeline acting on the owner, with the number of its steps that name the owner.
struct AnimRef {
    AnimManager* manager;
    uint32_t kind;
    uint32_t count;
};

struct AnimRefList {
    uint32_t capacity;
    uint32_t count;
    GraphicObject* owner;
    uint8_t closing;
    AnimRef** records;  // null until the first reference

    // A new empty list for the owner; null when there is no memory.
    static AnimRefList* Init(GraphicObject* owner);
    // Closes the list (stops the steps that still act on the owner).
    ~AnimRefList();

    bool AddRef(uint32_t kind, AnimManager* manager);
    bool Release(uint32_t kind, AnimManager* manager);
    bool Grow();
    bool RemoveAt(uint32_t index);
    // Stops the owner's steps in every timeline that refers to it and frees the records.
    void Close();

    // The number of the manager's steps that name the owner (0 when it has no record).
    uint32_t CountFor(const AnimManager* manager) const;
};

// Makes the graphics core give every new object a list and close it when the object is
// destroyed.
void InstallTimelineGraphicsHooks();

}  // namespace engine
