#include "graphics/soft_renderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "gamefiles/md5.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/still_frame.h"
#include "platform/d3d/device_host.h"
#include "platform/window/capture_presenter.h"
#include "platform/window/display_modes.h"
#include "support/golden_scene.h"
#include "support/graphics_scene.h"
#include "support/scoped_presenter.h"
#include "support/temp_folders.h"

namespace {

using namespace engine;
using testsupport::EpOfPixels;
using testsupport::Object;

// An opaque source pixel drawn at full level over black: each channel (s x 254) >> 8.
uint32_t Drawn(uint32_t colour) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((colour >> shift) & 0xFF) * 254) >> 8) << shift;
    return out;
}

class SoftRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        // Column x of "cols" has blue x, so a drawn pixel tells which column it came from.
        graphics_.WriteGraph("cols.epa", EpOfPixels(300, 4, [](uint32_t x, uint32_t) {
                                 return 0xFF000000u | (x & 0xFF) | ((x >> 8) << 8);
                             }));
        graphics_.WriteImage("red.epa", 20, 20, 0xFFFF0000);
        graphics_.WriteImage("blue.epa", 10, 10, 0xFF0000FF);
        ASSERT_TRUE(graphics_.Start());
    }
    GraphicObject* Add(const char* name, float x, float y, int32_t priority = 5) {
        GraphicObject* o = Object(AddObject(name, 0, priority, 0));
        SetObjectPosition(o, x, y, 0);
        return o;
    }
    testsupport::SoftGraphics graphics_;
};

TEST_F(SoftRenderer, ObjectsAreClippedToTheScreen) {
    GraphicObject* left = Add("cols", -100, 0);
    GraphicObject* right = Add("cols", 790, 10);
    DrawFrame();
    EXPECT_EQ(left->live.visible_left, 100);
    EXPECT_EQ(left->live.visible_right, 300);
    EXPECT_EQ(left->live.dest_x, 0);
    EXPECT_EQ(graphics_.Pixel(0, 0), Drawn(0xFF000000u | 100));
    EXPECT_EQ(graphics_.Pixel(199, 0), Drawn(0xFF000000u | 0x100 | 43));
    EXPECT_EQ(right->live.visible_right - right->live.visible_left, 10);
    EXPECT_EQ(graphics_.Pixel(799, 10), Drawn(0xFF000000u | 9));

    for (float x : {800.0f, -300.0f}) {
        SetObjectPosition(left, x, 0, 0);
        DrawFrame();
        EXPECT_EQ(left->live.visible, 0u) << x;
    }
}

TEST_F(SoftRenderer, ZoomedObjectsAreScaledOnceAboutTheirCentre) {
    graphics_.WriteGraph("ab.epa", EpOfPixels(2, 1, [](uint32_t x, uint32_t) {
                             return x ? 0xFF0000FFu : 0xFF00FF00u;
                         }));
    GraphicObject* o = Add("ab", 100, 100);
    SetObjectCentre(o, 1, 1);
    SetObjectZoom(o, 200, 0);
    DrawFrame();
    EXPECT_EQ(o->live.scaled_width, 4);
    EXPECT_EQ(o->live.scaled_height, 2);
    EXPECT_EQ(o->live.scaled_x, 99);  // x + cx - cx x 2
    EXPECT_EQ(o->live.scaled_y, 99);
    const uint32_t a = Drawn(0xFF00FF00), b = Drawn(0xFF0000FF);
    for (int y : {99, 100}) {
        EXPECT_EQ(graphics_.Pixel(99, y), a);
        EXPECT_EQ(graphics_.Pixel(100, y), a);
        EXPECT_EQ(graphics_.Pixel(101, y), b);
        EXPECT_EQ(graphics_.Pixel(102, y), b);
    }
    uint32_t* buffer = o->live.scaled_pixels;
    DrawFrame();  // nothing changed: the same copy
    EXPECT_EQ(o->live.scaled_pixels, buffer);
}

TEST_F(SoftRenderer, OneAxisGrowingAndTheOtherShrinkingScalesBoth) {
    // Rows 0 to 3 of distinct colours; 200 % across and 50 % down keeps rows 1 and 3 whole.
    graphics_.WriteGraph("rows.epa", EpOfPixels(2, 4, [](uint32_t, uint32_t y) {
                             return 0xFF000000u | (0x10 * (y + 1));
                         }));
    GraphicObject* o = Add("rows", 0, 0);
    SetObjectCentre(o, 0, 0);
    SetObjectZoomXY(o, 200, 50, 0);
    DrawFrame();
    ASSERT_EQ(o->live.scaled_width, 4);
    ASSERT_EQ(o->live.scaled_height, 2);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(graphics_.Pixel(x, 0), Drawn(0xFF000020)) << x;
        EXPECT_EQ(graphics_.Pixel(x, 1), Drawn(0xFF000040)) << x;
    }
}

TEST_F(SoftRenderer, NoSizeAfterZoomDrawsNothingAndStopsTheLaterChildren) {
    for (float zoom : {0.0f, -100.0f, 1.0f}) {  // 1 % of 20 pixels is no pixel either
        GraphicObject* o = Add("red", 0, 0);
        GraphicObject* after = AddChildObject(o, "blue", 0);
        SetObjectPosition(after, 50, 50, 0);
        SetObjectZoom(o, zoom, 0);
        DrawFrame();
        EXPECT_EQ(graphics_.Pixel(5, 5), 0u) << zoom;
        EXPECT_EQ(graphics_.Pixel(55, 55), 0u) << zoom;
        DeleteObject(o);
    }
}

// A zoom too large to copy whole (30 times 300 columns) is copied as far as it shows: the
// screen's columns show source columns 0 to 26, thirty screen columns each, and a zoom of a
// million percent fills the screen with one pixel of the source.
TEST_F(SoftRenderer, AZoomFarPastTheScreenDrawsWhatShows) {
    GraphicObject* o = Add("cols", 0, 0);
    SetObjectCentre(o, 0, 0);
    SetObjectZoom(o, 3000, 0);
    DrawFrame();
    for (int x : {0, 29, 30, 400, 799}) {
        EXPECT_EQ(graphics_.Pixel(x, 100), Drawn(0xFF000000u | uint32_t(x / 30))) << x;
    }
    EXPECT_LE(o->live.visible_right * o->live.visible_bottom, 800 * 600) << "a copy of the screen";

    GraphicObject* red = Add("red", 0, 0);
    SetObjectCentre(red, 10, 10);
    SetObjectZoom(red, 1e6f, 0);
    DrawFrame();
    EXPECT_EQ(graphics_.Pixel(0, 0), Drawn(0xFFFF0000));
    EXPECT_EQ(graphics_.Pixel(799, 599), Drawn(0xFFFF0000));
}

// The zoomed copy stands where the object stands: moving a zoomed object alone (no new zoom)
// moves its picture, whether it was copied whole or only as far as it shows.
TEST_F(SoftRenderer, AZoomedObjectFollowsItsPosition) {
    for (float zoom : {200.0f, 3000.0f}) {
        GraphicObject* o = Add("cols", 0, 0);
        SetObjectCentre(o, 0, 0);
        SetObjectZoom(o, zoom, 0);
        DrawFrame();
        SetObjectPosition(o, 100, 50, 0);
        DrawFrame();
        EXPECT_EQ(graphics_.Pixel(50, 2), 0u) << zoom << ": left where it stood";
        EXPECT_EQ(graphics_.Pixel(100, 50), Drawn(0xFF000000u)) << zoom;
        const int step = int(zoom / 100);
        EXPECT_EQ(graphics_.Pixel(100 + 5 * step, 50), Drawn(0xFF000005u)) << zoom;
        DeleteObject(o);
    }
}

// Positions, zooms, centres and shown parts from scripts and animations can be anything: the
// renderer draws what lies on the screen and never touches memory outside the canvas, the
// image or its scaled copy (AddressSanitizer watches).
TEST_F(SoftRenderer, AnyPlacementDrawsInsideTheCanvas) {
    std::mt19937 random(106);
    const float places[] = {-1e12f, -5000, -801, -400, -1,  -0.5f, 0,
                            0.5f,   1,     399,  799,  800, 5000,  3e9f};
    const float zooms[] = {-200,  -1,  0,      0.4f, 1,   33.3f, 50,
                           99.9f, 100, 100.1f, 150,  200, 1000,  1e7f};
    const int32_t edges[] = {INT32_MIN, -1000, -1, 0, 1, 5, 19, 20, 21, 299, 300, 301, INT32_MAX};
    auto pick = [&](const auto& values) { return values[random() % std::size(values)]; };
    GraphicObject* objects[] = {Add("cols", 0, 0), Add("red", 0, 0)};
    AddChildObject(objects[1], "blue", kInheritZoom | kInheritPosition);
    for (int round = 0; round < 300; ++round) {
        for (GraphicObject* o : objects) {
            SetObjectPosition(o, pick(places), pick(places), 0);
            SetObjectZoomXY(o, pick(zooms), pick(zooms), 0);
            SetObjectCentre(o, pick(places), pick(places));
            const RECT r{pick(edges), pick(edges), pick(edges), pick(edges)};
            SetObjectSourceRect(o, &r, 0);
            SetObjectSourceOffset(o, pick(edges), pick(edges), 0);
            o->blend = uint32_t(random() % 20);
        }
        DrawFrame();
    }
}

TEST_F(SoftRenderer, AStillSceneIsNotDrawnAgain) {
    GraphicObject* o = Add("red", 0, 0);
    DrawFrame();
    // Whether the next frame was drawn: a mark in the canvas that only a drawing removes.
    auto drawn = [&] {
        graphics_.Canvas();
        g_pWindowCanvas->pixels[799] = 0x12345678;
        DrawFrame();
        return graphics_.Pixel(799, 0) != 0x12345678u;
    };
    EXPECT_FALSE(drawn()) << "nothing changed";
    MoveObjectBy(o, 1, 0, 0);
    EXPECT_TRUE(drawn()) << "an object moved";
    EXPECT_FALSE(drawn());
    o->blend = 9;
    EXPECT_TRUE(drawn()) << "a field set behind the setters' back";
    DrawPriorityRange(0, 3);
    EXPECT_TRUE(drawn()) << "something else drew into the canvas";

    // A layer with frame hooks and no answer has every frame drawn; with its answer, frames
    // are kept while it is not moving.
    bool moving = false;
    Hooks().update_animations = [] {};
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
    Hooks().animations_moving = [&] { return moving; };
    EXPECT_FALSE(drawn());
    moving = true;
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
    moving = false;
    EXPECT_FALSE(drawn());

    // The glyph passes: every frame drawn until the layer answers and records what it draws,
    // then a frame is drawn when that record changes.
    int glyph_passes = 0;
    uint32_t glyph_state = 0;
    Hooks().draw_glyphs_soft = [&](int, bool) { ++glyph_passes; };
    Hooks().text_moving = [] { return false; };
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
    Hooks().record_glyphs = [&](FrameRecord* record) { record->Add(glyph_state); };
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
    ++glyph_state;
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
    EXPECT_EQ(glyph_passes, 2 * 4);
}

// The frame kept for a still scene against a frame drawn afresh, after random changes of the
// objects and the list, through the setters and behind their back.
TEST_F(SoftRenderer, AKeptFrameEqualsAFreshOneAfterAnyChange) {
    std::mt19937 random(1061);
    std::vector<uint32_t> ids;
    auto any = [&]() -> GraphicObject* {
        return ids.empty() ? nullptr : FindGraphicObject(ids[random() % ids.size()]);
    };
    const std::function<void()> operations[] = {
        [&] {
            ids.push_back(AddObject(random() % 2 ? "red" : "cols", 3, int32_t(random() % 5), 0));
        },
        [&] { SetObjectPosition(any(), float(random() % 700), float(random() % 500), 0); },
        [&] { MoveObjectBy(any(), 3, -2, 1); },
        [&] { SetObjectZoom(any(), float(50 + random() % 200), 0); },
        [&] { SetObjectZoom(any(), float(3000 + random() % 2000), 0); },
        [&] { SetObjectAlpha(any(), int32_t(random() % 300), 0); },
        [&] { SetObjectTint(any(), 255, int32_t(random() % 256), 0, 0); },
        [&] { SetObjectShowBits(any(), random() % 2, random() % 2 ? 3 : 4); },
        [&] {
            const RECT r{1, 1, int32_t(random() % 20), 15};
            SetObjectSourceRect(any(), &r, 0);
        },
        [&] { SetObjectCentre(any(), 5, 5); },
        [&] {
            if (GraphicObject* o = any()) SetObjectPriority(o, int32_t(random() % 5));
        },
        [&] {
            if (!ids.empty()) MoveObjectWithinPriority(ids[random() % ids.size()], 1);
        },
        [&] { DeleteObject(any()); },
        [&] {
            if (GraphicObject* o = any()) AddChildObject(o, "blue", kInheritPosition);
        },
        [&] {
            if (random() % 8 == 0) ClearObjectList();
        },
        [&] {
            if (GraphicObject* o = any()) o->blend = uint32_t(random() % 8);
        },
        [&] {
            if (GraphicObject* o = any()) o->live.x = float(random() % 700);
        },
        [&] { DrawPriorityRange(0, 3); },
        [&] { EndTransition(); },
        [&] { SaveThumbnail("thumb009.gra"); },
        [] {},
    };
    for (int step = 0; step < 300; ++step) {
        operations[random() % std::size(operations)]();
        DrawFrame();
        const std::vector<uint32_t> kept(graphics_.Canvas(), graphics_.Canvas() + 800 * 600);
        ForgetStillFrame();
        DrawFrame();
        ASSERT_TRUE(std::equal(kept.begin(), kept.end(), graphics_.Canvas())) << "step " << step;
    }
}

TEST_F(SoftRenderer, ChildrenDrawnBeforeTheirParentAndBlendsThatDrawNothing) {
    GraphicObject* parent = Add("red", 0, 0);
    GraphicObject* before = AddChildObject(parent, "blue", kInheritDrawBefore);
    GraphicObject* after = AddChildObject(parent, "blue", 0);
    SetObjectPosition(before, 0, 0, 0);
    SetObjectPosition(after, 30, 0, 0);
    DrawFrame();
    EXPECT_EQ(graphics_.Pixel(5, 5), Drawn(0xFFFF0000));  // the parent covers it
    EXPECT_EQ(graphics_.Pixel(35, 5), Drawn(0xFF0000FF));

    parent->blend = 9;  // draws nothing itself
    DrawFrame();
    EXPECT_NE(graphics_.Pixel(5, 5), Drawn(0xFFFF0000));
    EXPECT_EQ(graphics_.Pixel(35, 5), Drawn(0xFF0000FF));

    parent->blend = 0;
    SetObjectAlpha(parent, 0, 0);  // level 0: not drawn, the children are
    DrawFrame();
    EXPECT_EQ(graphics_.Pixel(15, 15), 0u);
    EXPECT_EQ(graphics_.Pixel(35, 5), Drawn(0xFF0000FF));
}

TEST_F(SoftRenderer, GlyphPassesRunBetweenTheLevelBands) {
    const int32_t priorities[] = {29, 30, 59, 60};
    for (int i = 0; i < 4; ++i) Add("blue", float(i * 10), 0, priorities[i]);
    std::vector<std::string> log;
    GraphicsHooks hooks;
    hooks.draw_glyphs_soft = [&](int pass, bool) {
        std::string drawn = "glyphs " + std::to_string(pass) + ":";
        for (int i = 0; i < 4; ++i) drawn += graphics_.Pixel(i * 10, 0) ? "x" : ".";
        log.push_back(drawn);
    };
    InstallGraphicsHooks(hooks);
    DrawFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"glyphs 0:x...", "glyphs 1:xxx."}));

    log.clear();
    ClearObjectList();
    DrawFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"glyphs 0:....", "glyphs 1:...."}));
}

TEST_F(SoftRenderer, ZoomAnimationsLeaveNoScaledCopiesBehind) {
    GraphicObject* parent = Add("red", 100, 100);
    AddChildObject(parent, "blue", kInheritZoom);
    for (int frame = 0; frame < 10; ++frame) {
        AddObjectZoom(parent, 10, 1);
        DrawFrame();
    }
    // LeakSanitizer checks the rest when the test ends.
}

TEST_F(SoftRenderer, ThumbnailsHoldLevelZeroAndLeaveTheFrameAsItWas) {
    AddColorObject(0, 0xFF102030, 1, 0);
    AddColorObject(0, 0xFFFFFFFF, 30, 0);  // a menu of level 1
    int updates = 0;
    GraphicsHooks hooks;
    hooks.update_animations = [&] { ++updates; };
    InstallGraphicsHooks(hooks);
    DrawFrame();
    const std::vector<uint32_t> frame(graphics_.Canvas(), graphics_.Canvas() + 800 * 600);
    updates = 0;
    ASSERT_EQ(SaveThumbnail("thumb000.gra"), 1u);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), graphics_.Canvas()));

    const std::vector<uint8_t> file =
        testsupport::ReadHostFile(graphics_.SaveFolder() / "thumb000.gra");
    ASSERT_EQ(file.size(), 16u + 8 * 100 * 75);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "THUM");
    uint32_t w = 0, h = 0;
    std::memcpy(&w, &file[8], 4);
    std::memcpy(&h, &file[12], 4);
    EXPECT_EQ(w, 100u);
    EXPECT_EQ(h, 75u);
    for (size_t i = 0; i < 100 * 75; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, &file[16 + 4 * i], 4);
        ASSERT_EQ(pixel, Drawn(0xFF102030)) << i;
    }
    EXPECT_EQ(SaveThumbnail(nullptr), 0u);
    // A write that fails is reported.
    graphics_.WriteProgramFile("save/blocker", std::string("a file"));
    EXPECT_EQ(SaveThumbnail("blocker\\thumb.gra"), 0u);
}

TEST_F(SoftRenderer, PresentingShowsTheFrameAndRepaintsTakeRectangles) {
    AddColorObject(0, 0xFF00FF00, 1, 0);
    DrawFrame();
    PresentToWindow();
    EXPECT_EQ(SoftWindowImage()[0], Drawn(0xFF00FF00));
    ClearObjectList();
    DrawFrame();
    const RECT rect{10, 10, 20, 20};
    EXPECT_TRUE(PresentRectToWindow(&rect));
    EXPECT_EQ(SoftWindowImage()[0], Drawn(0xFF00FF00));
    EXPECT_EQ(SoftWindowImage()[15 * 800 + 15], 0u);
}

// The golden frame: a gradient background, a half-transparent sprite, a zoomed sprite, a
// multiplied colour fill and a clipped sprite, composed by the software renderer.
TEST_F(SoftRenderer, ASmallSceneGivesTheGoldenFrame) {
    testsupport::WriteGoldenSceneImages(graphics_);
    testsupport::AddGoldenSceneObjects();
    DrawFrame();
    if (const char* dump = std::getenv("GOLDEN_FRAME_DUMP")) {
        std::ofstream(dump, std::ios::binary)
            .write(reinterpret_cast<const char*>(graphics_.Canvas()), 800 * 600 * 4);
    }

    char md5[33];
    engine::Md5Hex(graphics_.Canvas(), 800 * 600 * 4, md5);
    const std::filesystem::path golden =
        std::filesystem::path(TESTS_SOURCE_DIR) / "golden" / "soft_renderer_scene.md5";
    std::ifstream in(golden);
    std::string expected;
    in >> expected;
    EXPECT_EQ(std::string(md5), expected) << "see " << golden;
}

TEST(SoftRendererPresenting, AStillPictureIsHandedToTheWindowOnce) {
    platform::CapturePresenter window;
    testsupport::ScopedPresenter presenter(&window);
    {
        testsupport::SoftGraphics graphics;
        ASSERT_TRUE(graphics.Start());
        const uint32_t first = window.FrameCount();  // the empty frame of the start
        AddColorObject(0, 0xFF00FF00, 1, 0);
        for (int i = 0; i < 3; ++i) {
            DrawFrame();
            PresentToWindow();
        }
        EXPECT_EQ(window.FrameCount(), first + 1);
        EXPECT_EQ(window.LastFrame()[0], Drawn(0xFF00FF00));
        const RECT rect{0, 0, 5, 5};
        PresentRectToWindow(&rect);  // a repaint is always handed over
        EXPECT_EQ(window.FrameCount(), first + 2);
    }
}

TEST(SoftRendererFullScreen, TheDisplayIsGivenBackAndTakenAgainAroundAFocusLoss) {
    platform::FakeDisplayModes modes;
    platform::SetDisplayModesForTesting(&modes);
    {
        testsupport::SoftGraphics graphics;
        g_dwSystemFlags.fetch_or(kSystemFlagFullScreen);
        ASSERT_TRUE(graphics.Start({}, RENDERER_SOFT | RENDERER_FULL_SCREEN));
        EXPECT_EQ(modes.log, (std::vector<std::string>{"test 800x600", "apply 800x600"}));
        ReleaseGraphicsDevice(0);  // only a full release gives the display back
        EXPECT_EQ(modes.log.size(), 2u);
        ReleaseGraphicsDevice(1);
        EXPECT_EQ(modes.log.back(), "restore");
        EXPECT_EQ(RestoreGraphicsDevice(), 1u);
        EXPECT_EQ(modes.log.back(), "apply 800x600");
        g_dwSystemFlags.fetch_and(~kSystemFlagFullScreen);
    }
    EXPECT_EQ(modes.log.back(), "restore");  // shutting down gives the desktop back
    platform::SetDisplayModesForTesting(nullptr);
}

TEST(SoftRendererFullScreen, AScreenThatRefusesTheModeLeavesTheGameInAWindow) {
    platform::FakeDisplayModes modes;
    modes.apply_fails = true;
    platform::SetDisplayModesForTesting(&modes);
    {
        testsupport::SoftGraphics graphics;
        g_dwSystemFlags.fetch_or(kSystemFlagFullScreen);
        ASSERT_TRUE(graphics.Start({}, RENDERER_SOFT | RENDERER_FULL_SCREEN));
        EXPECT_EQ(g_dwSystemFlags.load() & kSystemFlagFullScreen, 0u);
        EXPECT_EQ(g_pDisplayMode, nullptr);
        EXPECT_EQ(modes.log.back(), "restore");
    }
    platform::SetDisplayModesForTesting(nullptr);
}

}  // namespace
