/*
 * Counts, per graphic object, the timeline steps that name it, with one heap record per manager
 * and kind, kept in a calloc'd pointer array that grows ten slots at a time. AddRef bumps a
 * matching record or appends a new one, and Release drops a record when its count reaches zero.
 * Close, run by the destructor, stops the owner's timeline steps and frees everything; after that,
 * Release refuses.
 */
#include "effects/timeline_refs.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "effects/timeline.h"
#include "graphics/graphics_hooks.h"

namespace engine {

namespace {

constexpr uint32_t kGrowBy = 10;

}  // namespace

AnimRefList* AnimRefList::Init(GraphicObject* owner) {
    AnimRefList* list = new (std::nothrow) AnimRefList{0, 0, owner, 0, nullptr};
    return list;
}

AnimRefList::~AnimRefList() {
    Close();
}

bool AnimRefList::AddRef(uint32_t kind, AnimManager* manager) {
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i]->manager == manager && records[i]->kind == kind) {
            ++records[i]->count;
            return true;
        }
    }
    // The first call also grows here, since a count of 0 equals a capacity of 0; if growing fails,
    // the list is left unchanged.
    if (count == capacity && !Grow()) return false;
    auto* record = static_cast<AnimRef*>(std::calloc(1, sizeof(AnimRef)));
    if (!record) return false;
    *record = AnimRef{manager, kind, 1};
    records[count++] = record;
    return true;
}

bool AnimRefList::Release(uint32_t kind, AnimManager* manager) {
    // Close frees the records itself.
    if (closing) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i]->manager != manager || records[i]->kind != kind) continue;
        // Removal shifts the later records down, so the loop must return at once.
        if (--records[i]->count == 0) RemoveAt(i);
        return true;
    }
    return false;
}

bool AnimRefList::Grow() {
    // calloc zeroes the new slots, so Close can scan the whole capacity and skip the nulls;
    // growing from 10 to 20 slots copies 10 pointers.
    auto* grown = static_cast<AnimRef**>(std::calloc(capacity + kGrowBy, sizeof(AnimRef*)));
    if (!grown) return false;
    if (records) std::memcpy(grown, records, capacity * sizeof(AnimRef*));
    std::free(records);
    records = grown;
    capacity += kGrowBy;
    return true;
}

bool AnimRefList::RemoveAt(uint32_t index) {
    if (!records || index >= count || !records[index]) return false;
    std::free(records[index]);
    std::memmove(&records[index], &records[index + 1], (count - index - 1) * sizeof(AnimRef*));
    records[count - 1] = nullptr;
    --count;
    return true;
}

void AnimRefList::Close() {
    // Set first, so that any Release call made while the steps are being stopped leaves the
    // records to this loop.
    closing = 1;
    if (!records) return;
    for (uint32_t i = 0; i < capacity; ++i) {
        AnimRef* record = records[i];
        if (!record) continue;
        if (record->kind == kAnimRefTimeline) record->manager->StopForObject(owner);
        std::free(record);
        records[i] = nullptr;
    }
    std::free(records);
    records = nullptr;
    count = 0;
}

uint32_t AnimRefList::CountFor(const AnimManager* manager) const {
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i]->manager == manager) return records[i]->count;
    }
    return 0;
}

void InstallTimelineGraphicsHooks() {
    GraphicsHooks& hooks = Hooks();
    hooks.init_anim_refs = [](GraphicObject* object) { return AnimRefList::Init(object); };
    // delete runs the destructor, which closes the list.
    hooks.close_anim_refs = [](GraphicObject* object) { delete object->anim_refs; };
}

}  // namespace engine
