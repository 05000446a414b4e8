// Animation slots: every running ANM program lives in one of 512 fixed records that names the
// object, the animation number, the program's position and timed command, the numbers queued
// to play next, the control that owns it, and the sum of the relative changes it has made to
// the object, so that it can be undone. The graphics core starts an object's first animation
// and stops them all when it frees the object; the controls start, queue, suspend and stop
// their items' animations; the game thread pauses them all. Game thread only.
#pragma once

#include <cstdint>

#include "effects/anime_timed_math.h"
#include "graphics/graphic_object.h"

namespace engine {

constexpr int kAnimSlots = 512;
constexpr int kAnimQueueWords = 16;
constexpr uint32_t kAnimQueueUsed = 15;

enum AnimSlotState : uint32_t {
    kSlotFree = 0,
    kSlotRunning = 1,
    kSlotStarting = 2,
    kSlotEnded = 3,
};

// The running command word: 0 none, 1 to 21 a timed command, kAnmRest a one-frame pause; bit 31
// marks a suspended slot.
constexpr uint32_t kRunningSuspended = 0x80000000u;

// The sums of the relative changes a slot's timed commands applied to its object.
struct AppliedTransforms {
    float x, y;
    int32_t alpha;
    float rotation_x, rotation_y, rotation_z;
    float zoom_x, zoom_y;
    int32_t red, green, blue;
    float quake_x, quake_y;
    int32_t quake_period;
    int32_t source[4];
};

struct AnimationSlot {
    uint32_t state;
    GraphicObject* object;
    uint32_t number;         // animation number 1 to 9
    void* owner;             // the control that started the slot, or null
    uint32_t owner_kind;     // AnimationOwnerKind
    uint32_t item;           // the owner's item the object shows
    const uint8_t* stream;   // start of the number's stream; jump offsets count from here
    uint32_t command_start;  // clock time at which the running timed command began
    const uint8_t* loop_start;
    const uint8_t* ip;  // the next opcode word
    uint32_t running;
    uint32_t queue[kAnimQueueWords];
    uint32_t queue_count;
    uint32_t undo_on_stop;
    // The running timed command's start, totals and parameters, and the value it has applied.
    TimedCommand command;
    TimedValue current;
    AppliedTransforms applied;
    // The loaded block the stream lies in: every opcode and jump is kept inside it.
    const uint8_t* block_begin;
    const uint8_t* block_end;
};

// The object argument of StopAnimations and SuspendAnimations that means every slot (all ones).
inline GraphicObject* EveryAnimatedObject() {
    return reinterpret_cast<GraphicObject*>(~uintptr_t(0));
}

extern AnimationSlot g_AnimSlots[kAnimSlots];
extern bool g_bAnimPaused;
extern uint32_t g_dwAnimPauseTime;

// Takes the first free slot for the object's stream of the number, starting at start (null:
// the stream's start), which is also where opcode 3 continues. Nothing without a free slot, a
// stream for the number, or a start inside the stream's block.
void StartAnimation(GraphicObject* object, uint32_t number, const void* start);
// As StartAnimation from the stream's start, owned by a control's item and undone when
// stopped; 1 started, 0 not.
uint32_t StartOwnedAnimation(GraphicObject* object, void* owner, uint32_t owner_kind, uint32_t item,
                             uint32_t number);
// Queues the number on every slot of an object of a version-2 file; the index of the first
// slot of the object that has a stream, or -1.
int32_t QueueAnimation(GraphicObject* object, uint32_t number);
// Switches the slot to the number (queuing it on the object's children first) and undoes what
// the slot changed.
void RestartSlot(uint32_t slot, uint32_t number);
void StopSlot(uint32_t slot);
// Stops the object's slots, its children's first (EveryAnimatedObject: every slot); null does
// nothing.
void StopAnimations(GraphicObject* object);
void SuspendAnimations(GraphicObject* object, uint32_t on, uint32_t recursive);
void PauseAnimations(uint32_t on);
void UndoSlotTransforms(uint32_t slot);
uint32_t IsObjectAnimated(GraphicObject* object);
// Whether the slot is starting or running; a negative index asks for any slot.
uint32_t IsAnimationRunning(int32_t slot);
void ResetAnimationSlots();

}  // namespace engine
