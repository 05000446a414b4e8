/*
 * Keeps the fixed table of animation slots and the pause state, with the calls that fill, queue
 * on, restart, suspend, pause and free slots. FillFreeSlot takes a free slot only after the
 * number's stream and block are found, zeroes it and marks it starting. FreeSlot zeroes it back to
 * free, first undoing its object's summed changes when undo_on_stop is 1. Unpausing shifts each
 * running timed command's start by the paused span. The table and pause state are plain globals
 * with no locking.
 */
#include "effects/anime_slots.h"

#include <cstring>

#include "effects/anime_file.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/clock.h"

namespace engine {

// Zero-initialised as a global, so every slot starts as kSlotFree.
AnimationSlot g_AnimSlots[kAnimSlots];
bool g_bAnimPaused = false;
// Clock time at which the current pause began; it is read only while g_bAnimPaused is set.
uint32_t g_dwAnimPauseTime = 0;

namespace {

bool ValidSlot(uint32_t slot) {
    return slot < uint32_t(kAnimSlots);
}

// Negates in unsigned arithmetic, so INT32_MIN wraps to itself instead of overflowing a signed
// value.
int32_t Negated(int32_t v) {
    return int32_t(0u - uint32_t(v));
}

// Lets undo skip a transform group the slot never changed.
bool AllZero(const float* v, int n) {
    for (int k = 0; k < n; ++k) {
        if (v[k] != 0.0f) return false;
    }
    return true;
}

bool AllZero(const int32_t* v, int n) {
    for (int k = 0; k < n; ++k) {
        if (v[k] != 0) return false;
    }
    return true;
}

// Points the slot at the stream of the number (which may be null) and its block.
void AimAtStream(AnimationSlot& s, const uint8_t* stream, const uint8_t* start) {
    s.stream = stream;
    // Both pointers begin at start, so a loop returns to where the slot began, not necessarily the
    // stream's start.
    s.loop_start = s.ip = start;
    // Cleared before the search, so a null stream leaves no bounds from an earlier number.
    s.block_begin = s.block_end = nullptr;
    if (stream) FindAnimeBlock(stream, &s.block_begin, &s.block_end);
}

const uint8_t* StreamOf(GraphicObject* object, uint32_t number) {
    return static_cast<const uint8_t*>(GetObjectAnimParam(object, number));
}

// The first free slot set up for the object's stream of the number, or -1.
int FillFreeSlot(GraphicObject* object, uint32_t number, const void* start) {
    const uint8_t* stream = StreamOf(object, number);
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    // Checked before any slot is taken, so a number without a stream or block never uses up a
    // slot.
    if (!stream || !FindAnimeBlock(stream, &begin, &end)) return -1;
    const auto* first = start ? static_cast<const uint8_t*>(start) : stream;
    // The start must lie inside the block; for example, a start equal to the block's end is
    // refused, since no opcode can begin there.
    if (first < begin || first >= end) return -1;
    for (int i = 0; i < kAnimSlots; ++i) {
        AnimationSlot& s = g_AnimSlots[i];
        if (s.state != kSlotFree) continue;
        // The whole record is zeroed, so the owner, queue, running word and applied sums of an
        // earlier program never carry over.
        std::memset(&s, 0, sizeof(s));
        s.state = kSlotStarting;
        s.object = object;
        s.number = number;
        AimAtStream(s, stream, first);
        return i;
    }
    return -1;
}

void StopChildrenOf(GraphicObject* object) {
    for (uint32_t i = 0; i < object->child_count; ++i) {
        // The index goes by pointer, so the lookup can move i; a null child ends the walk early.
        GraphicObject* child = GetChildObjectAt(object, &i);
        if (!child) break;
        StopAnimations(child);
    }
}

void FreeSlot(uint32_t slot) {
    // Undo runs before the zeroing, while the object and the sums are still in the record.
    if (g_AnimSlots[slot].undo_on_stop == 1) UndoSlotTransforms(slot);
    std::memset(&g_AnimSlots[slot], 0, sizeof(AnimationSlot));
}

}  // namespace

void StartAnimation(GraphicObject* object, uint32_t number, const void* start) {
    // The slot index is dropped, so callers cannot tell whether a slot was taken.
    if (object) FillFreeSlot(object, number, start);
}

uint32_t StartOwnedAnimation(GraphicObject* object, void* owner, uint32_t owner_kind, uint32_t item,
                             uint32_t number) {
    if (!object) return 0;
    const int i = FillFreeSlot(object, number, nullptr);
    if (i < 0) return 0;
    AnimationSlot& s = g_AnimSlots[i];
    s.owner = owner;
    s.owner_kind = owner_kind;
    s.item = item;
    // Makes FreeSlot roll back this slot's changes when it is stopped.
    s.undo_on_stop = 1;
    return 1;
}

int32_t QueueAnimation(GraphicObject* object, uint32_t number) {
    // Only objects whose anim kind is 2 take queued numbers; others get -1 and no slot is touched.
    if (!object || GetObjectAnimKind(object) != 2) return -1;
    int32_t first = -1;
    for (int i = 0; i < kAnimSlots; ++i) {
        AnimationSlot& s = g_AnimSlots[i];
        if (s.object != object) continue;
        // The slot's current number is not queued, but a number already waiting can be added
        // again; at most 15 of the 16 words are used, so a sixteenth number is dropped silently.
        if (s.number != number && s.queue_count < kAnimQueueUsed) {
            s.queue[s.queue_count++] = number;
        }
        // Slots without a stream still get the number, but only a slot with a stream can be the
        // returned index.
        if (first < 0 && s.stream) first = i;
    }
    return first;
}

void RestartSlot(uint32_t slot, uint32_t number) {
    if (!ValidSlot(slot) || !g_AnimSlots[slot].object) return;
    AnimationSlot& s = g_AnimSlots[slot];
    uint32_t cursor = 0;
    while (GraphicObject* child = NextChildObject(s.object, &cursor)) {
        // Children get the new number queued before this slot changes.
        QueueAnimation(child, number);
    }
    s.state = kSlotStarting;
    s.number = number;
    const uint8_t* stream = StreamOf(s.object, number);
    // The stream may be null here; the slot still becomes starting, with no block bounds.
    AimAtStream(s, stream, stream);
    // Clears any running command and the suspended bit too.
    s.running = 0;
    // Runs whatever undo_on_stop holds, so unowned slots are rolled back as well.
    UndoSlotTransforms(slot);
}

void StopSlot(uint32_t slot) {
    if (ValidSlot(slot)) FreeSlot(slot);
}

void StopAnimations(GraphicObject* object) {
    if (!object) return;
    if (object == EveryAnimatedObject()) {
        // Frees every slot, free ones included, without walking children.
        for (uint32_t i = 0; i < uint32_t(kAnimSlots); ++i) FreeSlot(i);
        return;
    }
    for (uint32_t i = 0; i < uint32_t(kAnimSlots); ++i) {
        if (g_AnimSlots[i].state == kSlotFree || g_AnimSlots[i].object != object) continue;
        // Children are stopped before each matching slot is freed, once for every such slot.
        StopChildrenOf(object);
        FreeSlot(i);
    }
}

void SuspendAnimations(GraphicObject* object, uint32_t on, uint32_t recursive) {
    if (!object) return;
    const bool all = object == EveryAnimatedObject();
    for (AnimationSlot& s : g_AnimSlots) {
        // With EveryAnimatedObject every used slot is flagged and no children are walked.
        if (s.state == kSlotFree || (!all && s.object != object)) continue;
        if (!all && recursive && object->children) {
            for (uint32_t c = 0; c < object->child_count; ++c) {
                if (object->children[c]) SuspendAnimations(object->children[c], on, recursive);
            }
        }
        if (on) {
            // Only bit 31 changes, so the running command word beneath it survives suspension.
            s.running |= kRunningSuspended;
        } else {
            s.running &= ~kRunningSuspended;
        }
    }
}

void PauseAnimations(uint32_t on) {
    const uint32_t now = platform::TimeMs();
    if (on) {
        // A second pause keeps the first pause time, so resuming shifts by the whole pause.
        if (g_bAnimPaused) return;
        g_dwAnimPauseTime = now;
        g_bAnimPaused = true;
        return;
    }
    if (!g_bAnimPaused) return;
    // Unsigned subtraction keeps the span right across a clock wrap; for example, pausing at
    // 4294967000 and resuming at 200 gives 496.
    const uint32_t span = now - g_dwAnimPauseTime;
    for (AnimationSlot& s : g_AnimSlots) {
        // command_start 0 means no timed command began, so those slots, and starting ones, are not
        // shifted.
        if (s.state == kSlotRunning && s.command_start != 0) s.command_start += span;
    }
    g_bAnimPaused = false;
}

void UndoSlotTransforms(uint32_t slot) {
    if (!ValidSlot(slot) || !g_AnimSlots[slot].object) return;
    GraphicObject* object = g_AnimSlots[slot].object;
    AppliedTransforms& a = g_AnimSlots[slot].applied;
    const float position[2] = {a.x, a.y};
    // Each group is undone by adding its negated sums through the same relative calls; a group
    // whose sums are all zero makes no call.
    if (!AllZero(position, 2)) MoveObjectBy(object, -a.x, -a.y, 1);
    if (a.alpha != 0) AddObjectAlpha(object, Negated(a.alpha), 1);
    const float zoom[2] = {a.zoom_x, a.zoom_y};
    if (!AllZero(zoom, 2)) AddObjectZoomXY(object, -a.zoom_x, -a.zoom_y, 1);
    const float rotation[3] = {a.rotation_x, a.rotation_y, a.rotation_z};
    if (!AllZero(rotation, 3)) {
        AddObjectRotationXYZ(object, -a.rotation_x, -a.rotation_y, -a.rotation_z, 1);
    }
    const int32_t tint[3] = {a.red, a.green, a.blue};
    if (!AllZero(tint, 3)) {
        AddObjectTint(object, Negated(a.red), Negated(a.green), Negated(a.blue), 1);
    }
    const float quake[2] = {a.quake_x, a.quake_y};
    // The quake is undone even when only its period is nonzero.
    if (!AllZero(quake, 2) || a.quake_period != 0) {
        AddObjectQuake(object, -a.quake_x, -a.quake_y, uint32_t(Negated(a.quake_period)));
    }
    if (!AllZero(a.source, 4)) {
        const RECT back = {Negated(a.source[0]), Negated(a.source[1]), Negated(a.source[2]),
                           Negated(a.source[3])};
        AddObjectSourceRect(object, &back, 1);
    }
    // Zeroing the sums makes a second undo do nothing.
    std::memset(&a, 0, sizeof(a));
}

uint32_t IsObjectAnimated(GraphicObject* object) {
    for (const AnimationSlot& s : g_AnimSlots) {
        // The non-null test means a null argument never matches a free slot; starting, running and
        // ended slots all count.
        if (s.object && s.object == object) return 1;
    }
    return 0;
}

uint32_t IsAnimationRunning(int32_t slot) {
    auto active = [](const AnimationSlot& s) {
        return s.state == kSlotStarting || s.state == kSlotRunning;
    };
    if (slot < 0) {
        for (const AnimationSlot& s : g_AnimSlots) {
            if (active(s)) return 1;
        }
        return 0;
    }
    // An index of kAnimSlots or more gives 0.
    return slot < kAnimSlots && active(g_AnimSlots[slot]) ? 1 : 0;
}

void ResetAnimationSlots() {
    // Frees every slot without undoing its changes or stopping children, unlike StopAnimations.
    std::memset(g_AnimSlots, 0, sizeof(g_AnimSlots));
    g_bAnimPaused = false;
    g_dwAnimPauseTime = 0;
}

}  // namespace engine
