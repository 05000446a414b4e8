/*
 * Keeps the top-level graphic objects in one array, g_apObjects, sorted by priority, and after
 * each frame copies that array and each object's live state into the snapshot. Deletion is
 * deferred. MarkObjectDeleted only sets kStateDeleted in the live flags, plus kStateChildDeleted
 * on the root. SnapshotObjects copies those flags into each object's snapshot state, and
 * PurgeDeletedObjects then frees what the snapshot flags name. Objects dropped wholesale by
 * ClearObjectList wait in g_cleared, so freeing them takes a clear, a snapshot and then a purge,
 * in that order. Ids come from the caller or from g_dwNextAutoId with kAutoIdBit set.
 */
#include "graphics/object_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/graphics_hooks.h"
#include "graphics/image_cache.h"

namespace engine {

// Ascending priority, and equal priorities keep insertion order because RegisterObject inserts
// after the last entry of its priority. The slot at index g_nObjects is kept null by InsertAt and
// RemoveAt; the array has one slot more than kMaxObjects for this.
GraphicObject* g_apObjects[kObjectListSize];
uint32_t g_nObjects;
// A plain copy of the pointer array, so after a ClearObjectList its entries can point at objects
// the live list no longer holds but has not yet freed.
GraphicObject* g_apSnapshotObjects[kObjectListSize];
uint32_t g_nSnapshotObjects;
// Counter behind automatic ids: each draw increments it, and only ResetObjectLists sets it back to
// 0.
uint32_t g_dwNextAutoId;

namespace {

// Objects ClearObjectList took out of the list. The snapshot list still draws them as the old
// screen; once a snapshot has replaced it (second = true) the next purge frees them.
std::vector<std::pair<GraphicObject*, bool>> g_cleared;

// Pairs a layer name with its number for LayerOfName; two names may share one number, as
// "character" and "charactor" both give 4.
struct NamedLayer {
    const char* name;
    int32_t layer;
};

constexpr NamedLayer kLayers[] = {
    {"background", 1},    {"bgfilter", 2},      {"bgcolor", 3},       {"character", 4},
    {"charactor", 4},     {"normal", 5},        {"filter", 6},        {"color", 7},
    {"forward", 8},       {"forwardfilter", 9}, {"forwardcolor", 10}, {"backwindow", 11},
    {"backncwindow", 12}, {"window", 13},       {"ncwindow", 14},     {"clickmark", 19},
    {"button", 20},       {"button2", 22},      {"selectwindow", 23}, {"allfilter", 24},
    {"allcolor", 25},
};

// Follows parent links up to the object with no parent, which is the one the list can hold;
// children are never list entries themselves.
GraphicObject* RootOf(GraphicObject* object) {
    while (object->parent) object = object->parent;
    return object;
}

// Linear search by pointer, giving kNotInList for any object not in the list, every child among
// them.
uint32_t IndexInList(const GraphicObject* object) {
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        if (g_apObjects[i] == object) return i;
    }
    return kNotInList;
}

// Shifts entries index through g_nObjects-1 up by one, so index == g_nObjects simply appends.
// Example: with count 3 and index 1, entries 1 and 2 move to 2 and 3, the object goes to 1, the
// count becomes 4 and slot 4 is nulled. Callers check g_nObjects < kMaxObjects first, so the null
// write stays inside the array.
void InsertAt(uint32_t index, GraphicObject* object) {
    std::memmove(&g_apObjects[index + 1], &g_apObjects[index],
                 (g_nObjects - index) * sizeof(GraphicObject*));
    g_apObjects[index] = object;
    ++g_nObjects;
    g_apObjects[g_nObjects] = nullptr;
}

// Closes the gap at index and nulls the slot freed at the end; the object itself is neither marked
// nor freed.
void RemoveAt(uint32_t index) {
    std::memmove(&g_apObjects[index], &g_apObjects[index + 1],
                 (g_nObjects - index - 1) * sizeof(GraphicObject*));
    --g_nObjects;
    g_apObjects[g_nObjects] = nullptr;
}

// Removes the child from its parent's packed children array and keeps the others in order; a child
// not found there leaves the array unchanged. The child's parent pointer is not cleared here.
void RemoveFromParent(GraphicObject* child) {
    GraphicObject* parent = child->parent;
    if (!parent || !parent->children) return;
    for (uint32_t i = 0; i < parent->child_count; ++i) {
        if (parent->children[i] != child) continue;
        std::memmove(&parent->children[i], &parent->children[i + 1],
                     (parent->child_count - i - 1) * sizeof(GraphicObject*));
        --parent->child_count;
        parent->children[parent->child_count] = nullptr;
        return;
    }
}

void SwapEntries(uint32_t a, uint32_t b) {
    std::swap(g_apObjects[a], g_apObjects[b]);
}

// Only marks entries, which stay in the list until a purge. a and b are passed through so the
// callers' lambdas need no captures and can convert to this function pointer.
void DeleteObjectsWhere(bool (*match)(int32_t priority, int32_t a, int32_t b), int32_t a,
                        int32_t b) {
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        if (match(g_apObjects[i]->priority, a, b)) MarkObjectDeleted(g_apObjects[i]);
    }
}

// The scaled image of a snapshot that the live state no longer uses.
void FreeStaleSnapshotScaled(GraphicObject* object) {
    // CopyObjectState copies the pointer, so the snapshot may share the live scaled buffer; only a
    // different buffer belongs to the snapshot alone and is freed here.
    uint32_t* old = object->snapshot.scaled_pixels;
    if (old && old != object->live.scaled_pixels) {
        std::free(old);
        object->snapshot.scaled_pixels = nullptr;
    }
}

// Copies the state an object is drawn from: every field, and of the per-tile and per-quad
// arrays the first rows only, those past them being zero in both (state_rows). A state is
// some 29 KB, most of it rows no object uses, and every object's is copied every frame.
void CopyObjectState(GraphicObjectState& to, const GraphicObjectState& from, uint32_t rows) {
    using State = GraphicObjectState;
    // The four arrays lie one after another between the fields before them and after them.
    static_assert(offsetof(State, tex_coords) == offsetof(State, quads) + sizeof(State::quads));
    static_assert(offsetof(State, transformed_quads) ==
                  offsetof(State, tex_coords) + sizeof(State::tex_coords));
    static_assert(offsetof(State, tile_shown) ==
                  offsetof(State, transformed_quads) + sizeof(State::transformed_quads));
    static_assert(offsetof(State, quake_on) ==
                  offsetof(State, tile_shown) + sizeof(State::tile_shown));
    // The row count is capped at kObjectQuads so it cannot run past the arrays. Example:
    // state_rows 3 copies three rows of each of the four arrays and leaves later rows of to
    // untouched.
    const size_t n = std::min<size_t>(rows, kObjectQuads);
    auto* out = reinterpret_cast<unsigned char*>(&to);
    const auto* in = reinterpret_cast<const unsigned char*>(&from);
    // Every field from the start of the state up to the first of the four arrays.
    std::memcpy(out, in, offsetof(State, quads));
    std::memcpy(to.quads, from.quads, n * sizeof(from.quads[0]));
    std::memcpy(to.tex_coords, from.tex_coords, n * sizeof(from.tex_coords[0]));
    std::memcpy(to.transformed_quads, from.transformed_quads,
                n * sizeof(from.transformed_quads[0]));
    std::memcpy(to.tile_shown, from.tile_shown, n * sizeof(from.tile_shown[0]));
    // Every field from quake_on to the end of the state.
    std::memcpy(out + offsetof(State, quake_on), in + offsetof(State, quake_on),
                sizeof(State) - offsetof(State, quake_on));
}

// Children are copied first, then the object. The stale snapshot buffer is freed before the copy
// overwrites the pointer that held it.
void SnapshotObjectTree(GraphicObject* object) {
    for (uint32_t i = 0; i < object->child_count; ++i) SnapshotObjectTree(object->children[i]);
    FreeStaleSnapshotScaled(object);
    CopyObjectState(object->snapshot, object->live, object->state_rows);
}

// With only_after_snapshot set, entries not yet passed by a snapshot (second false) are kept and
// the rest are destroyed with force. The loop runs over a swapped-out copy, so g_cleared is never
// iterated while DestroyGraphicObject runs.
void FreeClearedObjects(bool only_after_snapshot) {
    std::vector<std::pair<GraphicObject*, bool>> keep;
    std::vector<std::pair<GraphicObject*, bool>> cleared;
    cleared.swap(g_cleared);
    for (auto& entry : cleared) {
        if (only_after_snapshot && !entry.second) {
            keep.push_back(entry);
        } else {
            DestroyGraphicObject(entry.first, true);
        }
    }
    // Destroying may not add to the cleared list, but keep whatever did arrive.
    keep.insert(keep.end(), g_cleared.begin(), g_cleared.end());
    g_cleared.swap(keep);
}

}  // namespace

// Exact, case-sensitive match against the table; null or an unknown name gives 0.
int32_t LayerOfName(const char* name) {
    if (!name) return 0;
    for (const NamedLayer& l : kLayers) {
        if (std::strcmp(l.name, name) == 0) return l.layer;
    }
    return 0;
}

// Also restarts automatic ids at kAutoIdBit | 0.
void ResetObjectLists() {
    std::memset(g_apObjects, 0, sizeof(g_apObjects));
    std::memset(g_apSnapshotObjects, 0, sizeof(g_apSnapshotObjects));
    g_nObjects = 0;
    g_nSnapshotObjects = 0;
    g_dwNextAutoId = 0;
}

bool RegisterObject(GraphicObject* object, uint32_t id) {
    if (!object) return false;
    // On a full list the object is destroyed here, so the caller must not touch it after a false
    // return.
    if (g_nObjects >= kMaxObjects) {
        DestroyGraphicObject(object, true);
        return false;
    }
    // A live holder of the same id is only marked deleted, so both sit in the list until the
    // purge; only the first such holder is affected.
    if (id != 0) {
        object->id = id;
        for (uint32_t i = 0; i < g_nObjects; ++i) {
            GraphicObject* other = g_apObjects[i];
            if (other->id == id && !(other->live.flags & kStateDeleted)) {
                DeleteObject(other);
                break;
            }
        }
    } else {
        // Draws ids until none in the list holds one, deleted entries included. Each attempt
        // consumes a counter value even when the id turns out to be taken.
        bool taken = true;
        while (taken) {
            id = g_dwNextAutoId | kAutoIdBit;
            ++g_dwNextAutoId;
            taken = false;
            for (uint32_t i = 0; i < g_nObjects && !taken; ++i) taken = g_apObjects[i]->id == id;
        }
        object->id = id;
    }
    // Inserted after every entry of priority <= its own. Example: with priorities 1 5 5 7, a new 5
    // goes to index 3.
    uint32_t at = 0;
    while (at < g_nObjects && g_apObjects[at]->priority <= object->priority) ++at;
    InsertAt(at, object);
    return true;
}

// Only list entries are marked; a child passed here is left unchanged.
void DeleteObject(GraphicObject* object) {
    if (object && IsObjectRegistered(object)) MarkObjectDeleted(object);
}

// Marks the object and, for a child, flags its root with kStateChildDeleted so the purge walks
// that tree. Returns the root, which is the object itself when it has no parent, or null for null.
GraphicObject* MarkObjectDeleted(GraphicObject* object) {
    if (!object) return nullptr;
    object->live.flags |= kStateDeleted;
    GraphicObject* root = RootOf(object);
    if (root != object) root->live.flags |= kStateChildDeleted;
    return root;
}

// Marks only the direct children; their own children are freed with them when the purge destroys
// them by force. Returns 0 only when graphics are down or object is null, and 1 even when there
// are no children.
uint32_t MarkChildrenDeleted(GraphicObject* object) {
    if (!g_bGraphicsUp || !object) return 0;
    if (object->child_count == 0) return 1;
    for (uint32_t i = 0; i < object->child_count; ++i) {
        object->children[i]->live.flags |= kStateDeleted;
    }
    RootOf(object)->live.flags |= kStateChildDeleted;
    return 1;
}

void DeleteObjectsAtPriority(int32_t priority) {
    DeleteObjectsWhere([](int32_t p, int32_t a, int32_t) { return p == a; }, priority, 0);
}

void DeleteObjectsFromPriority(int32_t priority) {
    DeleteObjectsWhere([](int32_t p, int32_t a, int32_t) { return p >= a; }, priority, 0);
}

void DeleteObjectsInRange(int32_t from, int32_t to) {
    DeleteObjectsWhere([](int32_t p, int32_t a, int32_t b) { return p >= a && p < b; }, from, to);
}

// Entries leave the live list at once but are not freed. Each is marked deleted and parked in
// g_cleared with second false, while the snapshot array keeps pointing at them until the next
// SnapshotObjects.
void ClearObjectList() {
    if (!g_bGraphicsUp || g_nObjects == 0) return;
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        MarkObjectDeleted(g_apObjects[i]);
        g_cleared.emplace_back(g_apObjects[i], false);
        g_apObjects[i] = nullptr;
    }
    g_nObjects = 0;
}

// Decisions read the snapshot flags, not the live ones, so an object deleted after the last
// snapshot survives this purge. A removed entry does not advance i, because the next entry has
// moved into slot i.
void PurgeDeletedObjects() {
    FreeClearedObjects(true);
    for (uint32_t i = 0; i < g_nObjects;) {
        GraphicObject* object = g_apObjects[i];
        if (object->snapshot.flags & kStateDeleted) {
            // Freed while still in the list: the timeline steps that act on it are ended
            // first, and an end is only applied to an object of the list.
            DestroyGraphicObject(object, true);
            RemoveAt(i);
            continue;
        }
        if (object->snapshot.flags & kStateChildDeleted) {
            DestroyGraphicObject(object, false);
            // The object itself stays, but its snapshot scaled buffer is freed when the live state
            // no longer shares it.
            FreeStaleSnapshotScaled(object);
        }
        ++i;
    }
}

bool DestroyGraphicObject(GraphicObject* object, bool force) {
    if (!object) return false;
    // Without force, an object whose snapshot lacks kStateDeleted is kept and only its children
    // are examined. Each destroyed child removes itself from the array, so i advances only past a
    // kept child. Returns whether this object was freed.
    if (!force && !(object->snapshot.flags & kStateDeleted)) {
        for (uint32_t i = 0; i < object->child_count;) {
            if (!DestroyGraphicObject(object->children[i], false)) ++i;
        }
        return false;
    }
    while (object->child_count > 0) DestroyGraphicObject(object->children[0], true);
    ReassignOwnedObjects(object);
    RemoveFromParent(object);
    if (object->anim_refs) {
        CallHook(Hooks().close_anim_refs, object);
        object->anim_refs = nullptr;
    }
    // Clones hold their own references on the cells and the animation data, so every object
    // lets go of what it holds.
    for (void* cell : object->cell_images) {
        if (cell) ReleaseImage(cell);
    }
    bool has_streams = false;
    for (void* stream : object->anim_streams) has_streams = has_streams || stream;
    if (has_streams) {
        CallHook(Hooks().stop_animations, object);
        CallHook(Hooks().release_anime_data, AnimeDataOf(object));
    }
    // Live and snapshot may share one scaled buffer; this frees it only once.
    if (object->live.scaled_pixels != object->snapshot.scaled_pixels) {
        std::free(object->live.scaled_pixels);
    }
    std::free(object->snapshot.scaled_pixels);
    if (object->image) ReleaseImage(object->image);
    std::free(object->children);
    std::free(object);
    return true;
}

// List entries owned by this object pass to its own owner, so no entry keeps pointing at a freed
// owner. Only list entries are scanned.
void ReassignOwnedObjects(GraphicObject* object) {
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* other = g_apObjects[i];
        if (other && other->owner == object) other->owner = object->owner;
    }
}

// Frees everything, cleared objects included whether or not a snapshot has passed them, then
// empties both lists. Each entry is nulled before it is destroyed, so scans of the list inside
// DestroyGraphicObject skip it.
void DestroyAllObjects() {
    FreeClearedObjects(false);
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        g_apObjects[i] = nullptr;
        // Later objects may still name this one as their owner.
        for (uint32_t j = i + 1; j < g_nObjects; ++j) {
            if (g_apObjects[j]->owner == object) g_apObjects[j]->owner = object->owner;
        }
        DestroyGraphicObject(object, true);
    }
    std::memset(g_apObjects, 0, sizeof(g_apObjects));
    std::memset(g_apSnapshotObjects, 0, sizeof(g_apSnapshotObjects));
    g_nObjects = 0;
    g_nSnapshotObjects = 0;
}

// Copies the whole pointer array, then each tree's live state into its snapshot state. It then
// flags every cleared entry as passed by a snapshot, so the next purge frees it.
void SnapshotObjects() {
    std::memcpy(g_apSnapshotObjects, g_apObjects, sizeof(g_apObjects));
    g_nSnapshotObjects = g_nObjects;
    for (uint32_t i = 0; i < g_nObjects; ++i) SnapshotObjectTree(g_apObjects[i]);
    for (auto& entry : g_cleared) entry.second = true;
}

// Deleted holders still in the list are skipped, so the id resolves to its live holder. Returns
// null when graphics are down.
GraphicObject* FindGraphicObject(uint32_t id) {
    if (!g_bGraphicsUp) return nullptr;
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        if (g_apObjects[i]->id == id && !IsObjectDeleted(g_apObjects[i])) return g_apObjects[i];
    }
    return nullptr;
}

// Scans from *cursor (0 without a cursor) and leaves the cursor just past the match. Example: with
// priorities 2 4 4 9, range 4..4 and cursor 0, calls return index 1 (cursor 2), then index 2
// (cursor 3), then null (cursor 4).
GraphicObject* FindObjectInPriorityRange(int32_t lo, int32_t hi, uint32_t* cursor) {
    if (!g_bGraphicsUp) return nullptr;
    for (uint32_t i = cursor ? *cursor : 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        if (IsObjectDeleted(object) || object->priority < lo || object->priority > hi) continue;
        if (cursor) *cursor = i + 1;
        return object;
    }
    if (cursor && *cursor < g_nObjects) *cursor = g_nObjects;
    return nullptr;
}

GraphicObject* FindObjectByPriority(int32_t priority, uint32_t* cursor) {
    return FindObjectInPriorityRange(priority, priority, cursor);
}

// Unlike the range search, the cursor is left on the returned entry, so the caller must advance it
// before the next call.
GraphicObject* NextLiveObject(uint32_t* cursor) {
    if (!g_bGraphicsUp || !cursor) return nullptr;
    uint32_t i = *cursor;
    while (i < g_nObjects && IsObjectDeleted(g_apObjects[i])) ++i;
    *cursor = i;
    return i < g_nObjects ? g_apObjects[i] : nullptr;
}

// Walks the whole capacity, skipping null slots, and leaves the cursor past the returned child. A
// deleted parent yields no children.
GraphicObject* NextChildObject(GraphicObject* object, uint32_t* cursor) {
    if (!object || !cursor || IsObjectDeleted(object)) return nullptr;
    for (uint32_t i = *cursor; i < object->child_capacity; ++i) {
        if (object->children[i]) {
            *cursor = i + 1;
            return object->children[i];
        }
    }
    if (*cursor < object->child_capacity) *cursor = object->child_capacity;
    return nullptr;
}

// Reads *index and does not advance it.
GraphicObject* GetChildObjectAt(GraphicObject* object, uint32_t* index) {
    if (!object || !index || *index >= object->child_count) return nullptr;
    return object->children[*index];
}

// Returns 0 when graphics are down, which is also a valid index. Absent or deleted objects give
// kNotInList.
uint32_t IndexOfLiveObject(GraphicObject* object) {
    if (!g_bGraphicsUp) return 0;
    const uint32_t i = object ? IndexInList(object) : kNotInList;
    return (i != kNotInList && !IsObjectDeleted(object)) ? i : kNotInList;
}

uint32_t IsObjectRegistered(GraphicObject* object) {
    return object && IndexInList(object) != kNotInList ? 1 : 0;
}

// Keeps the list sorted by bubbling the entry up past neighbours of priority <= the new one, then
// down past larger ones. Example: in 1 3 5 5 8, the entry at index 1 set to 5 ends at index 3.
// Unlisted objects and unchanged priorities are left alone.
void SetObjectPriority(GraphicObject* object, int32_t priority) {
    uint32_t i = object ? IndexInList(object) : kNotInList;
    if (i == kNotInList || object->priority == priority) return;
    object->priority = priority;
    while (i + 1 < g_nObjects && g_apObjects[i + 1]->priority <= priority) {
        SwapEntries(i, i + 1);
        ++i;
    }
    while (i > 0 && g_apObjects[i - 1]->priority > priority) {
        SwapEntries(i, i - 1);
        --i;
    }
}

// Moves the first entry holding the id n places later (n > 0) or earlier (n < 0), but only among
// neighbours of the same priority, stopping at that band's edge. Deleted entries count as
// neighbours. Returns 0 only when no entry holds the id.
uint32_t MoveObjectWithinPriority(uint32_t id, int32_t n) {
    uint32_t i = 0;
    while (i < g_nObjects && g_apObjects[i]->id != id) ++i;
    if (i >= g_nObjects) return 0;
    const int32_t priority = g_apObjects[i]->priority;
    for (; n > 0 && i + 1 < g_nObjects && g_apObjects[i + 1]->priority == priority; --n, ++i) {
        SwapEntries(i, i + 1);
    }
    for (; n < 0 && i > 0 && g_apObjects[i - 1]->priority == priority; ++n, --i) {
        SwapEntries(i, i - 1);
    }
    return 1;
}

// Turns a child of a listed, live, top-level parent into a list entry at the parent's priority,
// and marks the parent deleted. An id of 0 or the parent's own id gives the child the parent's id;
// any other id deletes every live holder of it first. A failed condition returns 0 with nothing
// changed.
uint32_t DetachObjectFromParent(GraphicObject* child, uint32_t id) {
    if (!child || !child->parent) return 0;
    GraphicObject* parent = child->parent;
    const uint32_t at = IndexInList(parent);
    if (at == kNotInList || IsObjectDeleted(parent) || parent->parent) return 0;
    // The child takes a place of its own in the list; a full list keeps it attached.
    if (g_nObjects >= kMaxObjects) return 0;
    RemoveFromParent(child);
    if (id != 0 && id != parent->id) {
        for (uint32_t i = 0; i < g_nObjects; ++i) {
            GraphicObject* other = g_apObjects[i];
            if (other->id == id && !IsObjectDeleted(other)) MarkObjectDeleted(other);
        }
        child->id = id;
    } else {
        child->id = parent->id;
    }
    child->priority = parent->priority;
    child->parent = nullptr;
    DeleteObject(parent);
    // The parent is only marked, so it stays at index at; inserting there puts the child just
    // before it, at the same priority.
    InsertAt(at, child);
    return 1;
}

uint32_t ClearedObjectCount() {
    return static_cast<uint32_t>(g_cleared.size());
}

}  // namespace engine
