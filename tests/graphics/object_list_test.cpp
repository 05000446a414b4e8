/*
 * Tests the engine's list of graphic objects in g_apObjects, kept sorted by priority. It covers
 * insertion and moves among equal priorities against a plain model, given and automatic ids, the
 * deferred freeing of deleted and cleared objects, the snapshot taken each frame, priority-range
 * lookups and the list's capacity. Objects are mostly black colour objects added through AddAt. In
 * these tests each DrawFrame takes a snapshot and purges, so a deleted object stays registered
 * through the frame whose snapshot records it and is freed by the next. Lookups by id skip deleted
 * objects, while IsObjectRegistered still finds them.
 */
#include "graphics/object_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;
using testsupport::Object;

constexpr uint32_t kBlack = 0xFF000000u;

// Adds a black colour object at the given priority; id 0 asks for an automatic id.
uint32_t AddAt(int32_t priority, uint32_t id = 0) {
    return AddColorObject(0, kBlack, priority, id);
}

// Lists the ids in list order, which is the order under test.
std::vector<uint32_t> ListIds() {
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < g_nObjects; ++i) ids.push_back(g_apObjects[i]->id);
    return ids;
}

int UsedCacheSlots() {
    return int(std::count_if(std::begin(g_aImageCache), std::end(g_aImageCache),
                             [](const ImageCacheEntry& e) { return e.used != 0; }));
}

class ObjectList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(graphics_.Start()); }
    testsupport::SoftGraphics graphics_;
};

// The list against a plain model: entries in order of priority, later additions and moves
// after the entries of equal priority.
TEST_F(ObjectList, KeepsTheOrderOfASimpleModelUnderRandomOperations) {
    // A fixed seed makes any failing step repeatable.
    std::mt19937 random(1503);
    std::vector<std::pair<uint32_t, int32_t>> model;  // id, priority
    // Inserts before the first entry of higher priority, so after all entries of equal priority,
    // as the list does for new and re-prioritized objects.
    auto insert_after_equal = [&](uint32_t id, int32_t priority) {
        auto at = std::find_if(model.begin(), model.end(),
                               [&](const auto& e) { return e.second > priority; });
        model.insert(at, {id, priority});
    };
    for (int step = 0; step < 400; ++step) {
        const int op = int(random() % 3);
        if (op == 0 || model.empty()) {
            const int32_t priority = int32_t(random() % 8);
            const uint32_t id = AddAt(priority);
            ASSERT_NE(id, 0u);
            insert_after_equal(id, priority);
        } else if (op == 1) {
            const size_t k = random() % model.size();
            const int32_t priority = int32_t(random() % 8);
            SetObjectPriority(Object(model[k].first), priority);
            // Setting the priority an object already has must leave it in place, so the model
            // moves an entry only on a real change.
            if (model[k].second != priority) {
                const uint32_t id = model[k].first;
                model.erase(model.begin() + long(k));
                insert_after_equal(id, priority);
            }
        } else {
            size_t k = random() % model.size();
            // A step count from -3 to 3, positive towards later entries.
            int n = int(random() % 7) - 3;
            EXPECT_EQ(MoveObjectWithinPriority(model[k].first, n), 1u);
            // Swaps the entry forward up to n times, only past neighbours of the same priority, so
            // a move never leaves its priority band; the next loop does the same backwards.
            for (; n > 0 && k + 1 < model.size() && model[k + 1].second == model[k].second;
                 --n, ++k)
                std::swap(model[k], model[k + 1]);
            for (; n < 0 && k > 0 && model[k - 1].second == model[k].second; ++n, --k)
                std::swap(model[k], model[k - 1]);
        }
        std::vector<uint32_t> expected;
        for (const auto& e : model) expected.push_back(e.first);
        ASSERT_EQ(ListIds(), expected) << "step " << step;
        // The entry just past the last object is also expected to be null.
        ASSERT_EQ(g_apObjects[g_nObjects], nullptr);
    }
}

TEST_F(ObjectList, GivenIdsReplaceLiveObjectsAndAutomaticIdsSkipIdsInTheList) {
    // A given id is taken as it is. Automatic ids carry kAutoIdBit and use the lowest free number:
    // 0, then 2 because 1 is taken, then 3.
    const uint32_t taken = kAutoIdBit | 1;
    ASSERT_EQ(AddAt(5, taken), taken);
    EXPECT_EQ(AddAt(5), kAutoIdBit | 0);
    EXPECT_EQ(AddAt(5), kAutoIdBit | 2);

    GraphicObject* old = Object(taken);
    DeleteObject(old);  // a deleted holder still blocks the automatic id
    EXPECT_EQ(AddAt(5), kAutoIdBit | 3);

    // Giving an id that is already live marks the old holder deleted and hands the id to the new
    // object; the old one stays registered until it is purged.
    ASSERT_EQ(AddAt(6, 42), 42u);
    GraphicObject* first = Object(42);
    ASSERT_EQ(AddAt(7, 42), 42u);
    GraphicObject* second = Object(42);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->live.flags & kStateDeleted);
    EXPECT_EQ(IsObjectRegistered(first), 1u);
}

TEST_F(ObjectList, DeletedObjectsAreFreedByThePurgeAfterTheNextSnapshot) {
    const uint32_t id = AddAt(5);
    // Drawn once, so the object is in the snapshot before it is deleted.
    DrawFrame();
    GraphicObject* object = Object(id);
    DeleteObject(object);
    EXPECT_EQ(FindGraphicObject(id), nullptr);
    EXPECT_EQ(IsObjectRegistered(object), 1u);
    DrawFrame();  // the snapshot records the deletion
    EXPECT_EQ(IsObjectRegistered(object), 1u);
    // The snapshot still points at the deleted object, so it cannot be freed during this frame.
    EXPECT_EQ(g_apSnapshotObjects[0], object);
    DrawFrame();
    EXPECT_EQ(g_nObjects, 0u);

    // Made and deleted between two frames: the same two frames.
    const uint32_t brief = AddAt(5);
    DeleteObject(Object(brief));
    DrawFrame();
    EXPECT_EQ(g_nObjects, 1u);
    DrawFrame();
    EXPECT_EQ(g_nObjects, 0u);
}

// The timeline references are closed while the object is still in the list, so that the steps
// stopped by it can still apply their ends.
TEST_F(ObjectList, ThePurgeClosesAnObjectsReferencesBeforeItLeavesTheList) {
    static int list;  // any address stands for a list here
    static std::vector<uint32_t> registered_at_close;
    registered_at_close.clear();
    // The init hook gives each object a non-null reference list, so there is something for the
    // close hook to close at the purge.
    Hooks().init_anim_refs = [](GraphicObject*) { return reinterpret_cast<AnimRefList*>(&list); };
    Hooks().close_anim_refs = [](GraphicObject* object) {
        registered_at_close.push_back(IsObjectRegistered(object));
    };
    AddAt(5);
    const uint32_t id = AddAt(6);
    DrawFrame();
    DeleteObject(Object(id));
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(g_nObjects, 1u);
    // Only the deleted object is closed, once, and it was still registered when that happened.
    EXPECT_EQ(registered_at_close, std::vector<uint32_t>{1});
}

TEST_F(ObjectList, DeletedChildrenGoWithThePurgeOfTheirRoot) {
    graphics_.WriteImage("parent.epa", 8, 8, kBlack);
    graphics_.WriteImage("child.epa", 4, 4, kBlack);
    const uint32_t id = AddObject("parent", 0, 5, 0);
    GraphicObject* parent = Object(id);
    ASSERT_NE(AddChildObject(parent, "child", kInheritPosition), nullptr);
    ASSERT_NE(AddChildObject(parent, "child", kInheritPosition), nullptr);
    DrawFrame();
    // Marking one child flags its parent with kStateChildDeleted; the child leaves its parent only
    // at the purge two frames later, as a root would.
    MarkObjectDeleted(parent->children[0]);
    EXPECT_TRUE(parent->live.flags & kStateChildDeleted);
    DrawFrame();
    EXPECT_EQ(parent->child_count, 2u);
    DrawFrame();
    EXPECT_EQ(parent->child_count, 1u);
    // Marks the remaining child, returning 1 for the one child marked.
    EXPECT_EQ(MarkChildrenDeleted(parent), 1u);
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(parent->child_count, 0u);
}

TEST_F(ObjectList, ClearedObjectsAreFreedOnceTheSnapshotNoLongerShowsThem) {
    AddAt(1);
    AddAt(2);
    DrawFrame();
    const int slots = UsedCacheSlots();
    // Clearing empties the list at once but keeps the objects in the snapshot, so they are held as
    // cleared objects until a snapshot no longer shows them.
    ClearObjectList();
    EXPECT_EQ(g_nObjects, 0u);
    EXPECT_EQ(g_nSnapshotObjects, 2u);  // the old screen of a transition
    DrawFrame();
    EXPECT_EQ(ClearedObjectCount(), 2u);
    DrawFrame();
    EXPECT_EQ(ClearedObjectCount(), 0u);
    EXPECT_EQ(UsedCacheSlots(), slots - 1);  // their colour canvas was given back
}

// Whether the snapshot of the object and of each of its children is the whole of its live state.
bool SnapshotIsLive(const GraphicObject* object) {
    // Compares the snapshot and live states byte for byte, then recurses into each child.
    if (std::memcmp(&object->snapshot, &object->live, sizeof(object->live)) != 0) return false;
    for (uint32_t i = 0; i < object->child_count; ++i) {
        if (!SnapshotIsLive(object->children[i])) return false;
    }
    return true;
}

// The snapshot copies of the per-quad arrays only the rows an object has used: after every
// frame it still holds all of the live state, of objects that grow quad by quad, their clones,
// children and objects whose other fields change.
TEST_F(ObjectList, TheSnapshotHoldsAllOfEveryObjectsLiveState) {
    graphics_.WriteImage("parent.epa", 8, 8, kBlack);
    graphics_.WriteImage("child.epa", 4, 4, kBlack);
    std::mt19937 random(2718);
    // Called only when the list is non-empty, because op 0 is forced when it is empty.
    auto any_object = [&]() { return g_apObjects[random() % g_nObjects]; };
    auto coordinate = [&]() { return int32_t(random() % 900) - 50; };
    for (int step = 0; step < 600; ++step) {
        const uint32_t op = g_nObjects == 0 ? 0 : random() % 6;
        if (op == 0) {
            ASSERT_NE(AddAt(int32_t(random() % 8)), 0u);
        } else if (op <= 2) {
            // Random corners and four random colours, so each quad adds a row to the object's
            // per-quad arrays.
            const VertexQuad quad{coordinate(),       coordinate(),       coordinate(),
                                  coordinate(),       coordinate(),       coordinate(),
                                  coordinate(),       coordinate(),       uint32_t(random()),
                                  uint32_t(random()), uint32_t(random()), uint32_t(random())};
            AddVertexQuad(any_object(), quad);
        } else if (op == 3) {
            AddClonedObject(any_object(), 0, 0, int32_t(random() % 8));
        } else if (op == 4) {
            GraphicObject* parent = Object(AddObject("parent", 0, int32_t(random() % 8), 0));
            ASSERT_NE(AddChildObject(parent, "child", kInheritPosition), nullptr);
        } else {
            GraphicObject* object = any_object();
            object->live.x = float(coordinate());
            object->live.alpha = int32_t(random() % 256);
        }
        // Draws after about one step in eight, so several changes pile up between snapshots.
        if (random() % 8 != 0) continue;
        DrawFrame();
        for (uint32_t i = 0; i < g_nObjects; ++i) {
            ASSERT_TRUE(SnapshotIsLive(g_apObjects[i])) << "object " << i << " at step " << step;
        }
    }
}

TEST_F(ObjectList, PriorityRangesIncludeTheirLowEndAndLookupsTheirHighEnd) {
    // Each object's id equals its priority, so Object(p) finds the one at priority p.
    for (int32_t p : {29, 30, 59, 60}) AddAt(p, uint32_t(p));
    uint32_t cursor = 0;
    // The range 30 to 59 yields 30, then 59, then null; the cursor carries on from the last match.
    EXPECT_EQ(FindObjectInPriorityRange(30, 59, &cursor), Object(30));
    EXPECT_EQ(FindObjectInPriorityRange(30, 59, &cursor), Object(59));
    EXPECT_EQ(FindObjectInPriorityRange(30, 59, &cursor), nullptr);
    // A cursor already at the end of the list finds nothing.
    cursor = g_nObjects;
    EXPECT_EQ(FindObjectByPriority(60, &cursor), nullptr);

    // Deleting 30 to 60 removes 30 and 59 but keeps 29 and 60, so this range leaves out its high
    // end.
    DeleteObjectsInRange(30, 60);
    EXPECT_NE(FindGraphicObject(29), nullptr);
    EXPECT_EQ(FindGraphicObject(30), nullptr);
    EXPECT_EQ(FindGraphicObject(59), nullptr);
    EXPECT_NE(FindGraphicObject(60), nullptr);
}

TEST_F(ObjectList, SettingThePriorityAnObjectHasLeavesItsPlace) {
    const uint32_t a = AddAt(5), b = AddAt(5), c = AddAt(5);
    // Setting a's own priority keeps it first, and lowering then restoring c puts it after its
    // equals, where it already was.
    SetObjectPriority(Object(a), 5);
    EXPECT_EQ(ListIds(), (std::vector<uint32_t>{a, b, c}));
    SetObjectPriority(Object(c), 4);
    SetObjectPriority(Object(c), 5);
    EXPECT_EQ(ListIds(), (std::vector<uint32_t>{a, b, c}));
    // A move far beyond the band stops at the band's last place, and an unknown id returns 0.
    EXPECT_EQ(MoveObjectWithinPriority(a, 100), 1u);
    EXPECT_EQ(ListIds(), (std::vector<uint32_t>{b, c, a}));
    EXPECT_EQ(MoveObjectWithinPriority(12345, 1), 0u);
}

TEST_F(ObjectList, AFullListRefusesAddsAndDetaching) {
    graphics_.WriteImage("parent.epa", 8, 8, kBlack);
    graphics_.WriteImage("child.epa", 4, 4, kBlack);
    GraphicObject* parent = Object(AddObject("parent", 0, 5, 0));
    GraphicObject* child = AddChildObject(parent, "child", kInheritPosition);
    ASSERT_NE(child, nullptr);
    while (g_nObjects < kMaxObjects) ASSERT_NE(AddAt(3), 0u);
    const int slots = UsedCacheSlots();
    // A full list refuses new objects, and the refused creations leave the cache as it was.
    EXPECT_EQ(AddAt(3), 0u);
    EXPECT_EQ(AddObject("parent", 0, 5, 0), 0u);
    EXPECT_EQ(UsedCacheSlots(), slots);
    // Detaching needs a free entry in the list as well, so it fails and the child stays attached.
    EXPECT_EQ(DetachObjectFromParent(child, 0), 0u);
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(g_nObjects, kMaxObjects);

    // Deleting one object and drawing two frames frees an entry.
    DeleteObject(Object(g_apObjects[0]->id));
    DrawFrame();
    DrawFrame();
    ASSERT_LT(g_nObjects, kMaxObjects);
    EXPECT_EQ(DetachObjectFromParent(child, 0), 1u);
    // With 0 as the second argument the detached child takes its parent's id, and a lookup by that
    // id now finds the child.
    EXPECT_EQ(child->id, parent->id);
    EXPECT_EQ(FindGraphicObject(parent->id), child);
}

TEST(ObjectListDown, LookupsAndDeletesDoNothingWhileGraphicsAreDown) {
    // Runs without the fixture, so graphics are never started and each call must return its empty
    // result.
    EXPECT_EQ(FindGraphicObject(1), nullptr);
    EXPECT_EQ(FindObjectByPriority(5, nullptr), nullptr);
    EXPECT_EQ(IndexOfLiveObject(nullptr), 0u);
    EXPECT_EQ(MarkChildrenDeleted(nullptr), 0u);
    ClearObjectList();
    DeleteObjectsFromPriority(0);
    EXPECT_EQ(g_nObjects, 0u);
}

}  // namespace
