/*
 * Tests four shared helpers that keep state or read the clock. These are the global region map
 * that hit-tests rectangles and masks, the case-insensitive PrefixList, a PausableTimer driven by
 * a fake clock, and IsQuadOnScreen. The region tests build and free the map around each test,
 * because AddRegion, GetRegionAt and RemoveRegions all work on the same global map.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/pausable_timer.h"
#include "common/prefix_list.h"
#include "common/region_map.h"
#include "common/shared_helpers.h"
#include "platform/os/fake_clock.h"

namespace engine {
namespace {

// Packs a point as GetRegionAt takes it, with y in the high 16 bits and x in the low ones; for
// example, Point(7, 7) is 0x00070007.
uint32_t Point(uint32_t x, uint32_t y) {
    return y << 16 | x;
}

class RegionMapTest : public ::testing::Test {
protected:
    void SetUp() override { InitRegionMap(); }
    void TearDown() override { FreeRegionMap(); }
};

TEST_F(RegionMapTest, RegionsMarkTheirRectangleOrTheirMask) {
    RECT r0{0, 0, 10, 10}, r1{5, 5, 20, 20}, r2{100, 100, 102, 101};
    // AddRegion returns 1 when the region is stored, and regions are numbered in the order they
    // are added.
    ASSERT_EQ(AddRegion(70, &r0, nullptr, 0), 1);
    ASSERT_EQ(AddRegion(71, &r1, nullptr, 0), 1);
    // r2 spans 2 by 1 pixels, so the mask has one byte per pixel.
    const uint8_t mask[2] = {9, 1};  // key 9: only the second pixel belongs to the region
    ASSERT_EQ(AddRegion(72, &r2, mask, 9), 1);
    EXPECT_EQ(GetRegionAt(Point(1, 1)), 0);  // record 0 reads as no region
    EXPECT_EQ(GetRegionAt(Point(7, 7)), 1);  // the later region is on top
    EXPECT_EQ(GetRegionAt(Point(100, 100)), 0);
    EXPECT_EQ(GetRegionAt(Point(101, 100)), 2);
    // Points outside the 800 by 600 map read as no region rather than indexing past it.
    EXPECT_EQ(GetRegionAt(Point(800, 0)), 0);
    EXPECT_EQ(GetRegionAt(Point(0, 600)), 0);

    // A redraw keeps the mask's shape.
    RECT all{0, 0, 800, 600};
    RedrawRegions(&all);
    EXPECT_EQ(GetRegionAt(Point(100, 100)), 0);
    EXPECT_EQ(GetRegionAt(Point(101, 100)), 2);
}

TEST_F(RegionMapTest, RemovingARegionRenumbersTheOnesAfterIt) {
    RECT r0{0, 0, 5, 5}, r1{10, 10, 20, 20}, r2{300, 300, 310, 310};
    AddRegion(1, &r0, nullptr, 0);
    AddRegion(2, &r1, nullptr, 0);
    AddRegion(3, &r2, nullptr, 0);
    // The id list ends at 0, and 99 matches no region, so it is skipped.
    const uint32_t ids[] = {2, 99, 0};
    RemoveRegions(ids);
    EXPECT_EQ(GetRegionAt(Point(15, 15)), 0);
    // r2 was region 2, and removing region 1 moves it down to 1.
    EXPECT_EQ(GetRegionAt(Point(305, 305)), 1);  // far from the removed one, yet renumbered
    // Two regions remain, so filling indices 2 through kMaxRegions - 1 uses every slot and the
    // next add fails.
    for (int i = 2; i < kMaxRegions; ++i)
        ASSERT_EQ(AddRegion(uint32_t(i + 10), &r0, nullptr, 0), 1);
    EXPECT_EQ(AddRegion(500, &r0, nullptr, 0), 0);  // 256 regions
    RECT huge{-100, -100, 5000, 5000};
    RedrawRegions(&huge);  // clipped to the map
}

TEST(PrefixList, FindsEntriesByTheBeginningOfTheKey) {
    PrefixList list;
    EXPECT_TRUE(list.Add(1, "bg", 10));
    EXPECT_TRUE(list.Add(2, "cg_hero", 20));
    // "CG_" is appended because only an entry whose name begins the key would take it, and lookups
    // then ignore case, as "BG01" finding "bg" shows.
    EXPECT_TRUE(list.Add(3, "CG_", 30));  // no entry begins "CG_" yet: appended
    ASSERT_NE(list.Find("BG01"), nullptr);
    EXPECT_EQ(list.Find("BG01")->Value(), 1u);
    EXPECT_EQ(list.Find("bg01")->Value2(), 10u);
    EXPECT_EQ(list.Find("b"), nullptr);
    EXPECT_EQ(list.Find("cg_hero_smile")->Value(), 2u);
    EXPECT_EQ(list.FindLongest("cg_hero_smile")->Value(), 2u);
    EXPECT_EQ(list.Find("cg_x")->Value(), 3u);

    // "BG" equals "bg" when case is ignored, so the entry keeps its place and takes the new
    // values.
    EXPECT_TRUE(list.Add(4, "BG", 40));  // the same name: new values
    EXPECT_EQ(list.Find("bg")->Value(), 4u);
    // "bgm" already finds the "bg" entry, so the add is refused and nothing changes.
    EXPECT_FALSE(list.Add(5, "bgm", 50));  // another name matches: no change
    EXPECT_EQ(list.Find("bgm")->Value(), 4u);

    // Remove looks up by key, so "cg_x" removes the "CG_" entry.
    EXPECT_TRUE(list.Remove("cg_x"));  // the last entry: the list's end moves back
    EXPECT_EQ(list.Find("cg_x"), nullptr);
    EXPECT_FALSE(list.Remove("zz"));
    // After the removal "zz" is appended third, after "bg" and "cg_hero", and its Prev link points
    // back to the second entry.
    EXPECT_TRUE(list.Add(6, "zz", 60));
    PrefixListEntry* second = list.First()->Next();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Next(), nullptr);
    EXPECT_STREQ(second->Next()->Name(), "zz");
    EXPECT_EQ(second->Next()->Prev(), second);
}

TEST(PrefixList, LongestNameWinsAndEmptyNamesMatchEverything) {
    PrefixList list;
    // An empty name begins every key, so Find returns it, but FindLongest skips it.
    EXPECT_TRUE(list.Add(1, "", 0));
    EXPECT_EQ(list.Find("anything"), list.First());
    EXPECT_EQ(list.FindLongest("anything"), nullptr);
    // The 36-character name is cut to 31 characters when it is stored.
    EXPECT_TRUE(list.Add(2, "abcdefghijklmnopqrstuvwxyz0123456789", 0));  // takes the empty entry
    EXPECT_STREQ(list.First()->Name(), "abcdefghijklmnopqrstuvwxyz01234");
    list.Clear();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_TRUE(list.Add(3, "ab", 0));
    EXPECT_EQ(list.First()->Value(), 3u);
}

TEST(PausableTimer, PausedTimeDoesNotCount) {
    // The clock passes 0xFFFFFFFF after 256 ticks, so elapsed time must be taken modulo 2^32.
    platform::ScopedFakeClock clock(0xFFFFFF00u);  // across the clock's wrap
    PausableTimer timer;
    EXPECT_EQ(timer.ResetTimer(), 0xFFFFFF00u);
    clock->Advance(100);
    EXPECT_EQ(timer.GetTimerElapsed(), 100u);
    clock->Advance(50);
    timer.PauseTimer(1);
    clock->Advance(1000);
    EXPECT_EQ(timer.GetTimerElapsed(), 150u);  // the time at the pause
    timer.PauseTimer(1);                       // already paused: nothing changes
    // Unpausing drops the 1000 paused ticks, so 10 more give 150 + 10 = 160.
    timer.PauseTimer(0);
    clock->Advance(10);
    EXPECT_EQ(timer.GetTimerElapsed(), 160u);
    // Shifting by 60 takes 60 off the elapsed time: 160 - 60 = 100.
    timer.ShiftTimer(60);
    EXPECT_EQ(timer.GetTimerElapsed(), 100u);
}

TEST(QuadOnScreen, TestsTheListedCoordinatePairs) {
    const float inside[8] = {10, 10, 20, 10, 20, 20, 10, 20};
    EXPECT_EQ(IsQuadOnScreen(inside), 1u);
    struct Case {
        int a, b;
        float value;
    };
    // Each case moves two listed coordinates to an edge value and expects 0, then puts one back
    // and expects 1, so a single coordinate out of range is not enough.
    for (Case c : {Case{0, 2, 800}, Case{1, 3, -1}, Case{4, 5, -1}, Case{6, 7, 600}}) {
        float v[8];
        std::copy(inside, inside + 8, v);
        v[c.a] = v[c.b] = c.value;
        EXPECT_EQ(IsQuadOnScreen(v), 0u) << c.a;
        v[c.b] = inside[c.b];
        EXPECT_EQ(IsQuadOnScreen(v), 1u) << c.a;
    }
}

}  // namespace
}  // namespace engine
