// Frames of the Direct3D renderer: the priority bands with the other subsystems' passes,
// presentation in a window and in full screen, the scaled full-screen picture, the lost
// display, and save thumbnails.
#include "graphics/d3d_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/main_window_link.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_states.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "graphics/still_frame.h"
#include "platform/os/clock.h"
#include "support/d3d_graphics.h"
#include "support/graphics_scene.h"
#include "support/temp_folders.h"

namespace {

using namespace engine;
using testsupport::Object;

constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

TEST(D3DFrame, ThePassesOfTheOtherSubsystemsSitBetweenThePriorityBands) {
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    std::vector<platform::d3d::DeviceCall> log;
    std::vector<std::string> events;
    auto draws = [&] {
        int n = 0;
        for (const auto& c : log) n += c.kind == platform::d3d::DeviceCall::Kind::Draw;
        return std::to_string(n);
    };
    GraphicsHooks hooks;
    hooks.update_animations = [&] { events.push_back("animations"); };
    hooks.update_text_reveal = [&] { events.push_back("text"); };
    hooks.update_weather = [&] { events.push_back("weather"); };
    hooks.draw_weather = [&](int layer) {
        events.push_back("weather" + std::to_string(layer) + "@" + draws());
    };
    hooks.draw_glyphs_d3d = [&](int pass, bool) {
        events.push_back("glyphs" + std::to_string(pass) + "@" + draws());
    };
    InstallGraphicsHooks(hooks);
    g_pD3DDevice->SetCallLogForTesting(&log);
    DrawFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"animations", "text", "weather", "weather0@0",
                                                "weather1@0", "glyphs0@0", "glyphs1@0"}))
        << "an empty list still runs every pass";
    for (int32_t priority : {60, 3, 4, 7, 8, 29, 30, 59}) AddColorObject(0, kGreen, priority, 0);
    events.clear();
    log.clear();
    DrawFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"animations", "text", "weather", "weather0@1",
                                                "weather1@3", "glyphs0@5", "glyphs1@7"}));
    EXPECT_EQ(draws(), "8");
    g_pD3DDevice->SetCallLogForTesting(nullptr);
}

TEST(D3DFrame, AWindowIsPresentedWholeOrByRectangleAndALostDisplayDrawsNothing) {
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    GraphicObject* fill = Object(AddColorObject(0, kGreen, 1, 0));
    DrawFrame();
    PresentToWindow();
    EXPECT_EQ(graphics.host.presenter.LastFrame(), graphics.Frame());

    // A repaint copies exactly its rectangle of the last frame, also when the blit is refused
    // and the window's drawing context does the copy.
    for (uint32_t refused_blits : {0u, 1u}) {
        SetObjectAlpha(fill, refused_blits ? 64 : 128, 0);
        DrawFrame();
        graphics.host.Faults().failBltCount = refused_blits;
        const RECT rect{10, 20, 30, 25};
        ASSERT_TRUE(PresentRectToWindow(&rect)) << refused_blits;
        const std::vector<uint32_t> shown = graphics.host.presenter.LastFrame();
        const uint32_t drawn = graphics.Pixel(0, 0);
        for (int y = 15; y < 30; ++y) {
            for (int x = 5; x < 35; ++x) {
                const bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
                ASSERT_EQ(shown[y * 800 + x] == drawn, inside) << refused_blits << " " << x;
            }
        }
        PresentToWindow();
    }

    // While the display is lost nothing is drawn or shown, and that is no failure.
    const std::vector<uint32_t> before = graphics.Frame();
    const uint32_t frames = graphics.host.presenter.FrameCount();
    platform::d3d::LoseAllVideoMemorySurfaces();
    SetObjectAlpha(fill, 255, 0);
    EXPECT_EQ(RenderD3DFrame(true, true, true), 1u);
    PresentToWindow();
    EXPECT_EQ(graphics.Frame(), before);
    EXPECT_EQ(graphics.host.presenter.FrameCount(), frames);
    const RECT rect{0, 0, 10, 10};
    EXPECT_FALSE(PresentRectToWindow(&rect)) << "the game thread restores the display";
}

TEST(D3DFrame, FullScreenFlipsAndTheScaledPictureKeepsItsAspect) {
    struct Case {
        uint32_t option;
        platform::ScreenMode desktop;  // also the one mode listed besides 800 x 600 (option 0)
        int32_t bar;                   // width of each side bar
    } cases[] = {
        {0, {1920, 1080, 32, 60}, 0}, {1, {1024, 768, 32, 60}, 0}, {2, {1920, 1080, 32, 60}, 240}};
    for (const Case& c : cases) {
        testsupport::D3DGraphics graphics;
        std::vector<platform::ScreenMode> modes{c.desktop};
        if (c.option == 0) modes.push_back({800, 600, 32, 60});
        graphics.host.presenter.SetModes(modes);
        graphics.host.presenter.SetDesktopMode(c.desktop);
        g_dwDisplayOption.store(c.option);
        ASSERT_TRUE(graphics.Start({}, true));
        AddColorObject(0, kRed, 1, 0);
        DrawFrame();
        const RECT rect{0, 0, 10, 10};
        const uint32_t frames = graphics.host.presenter.FrameCount();
        EXPECT_TRUE(PresentRectToWindow(&rect)) << "the next flip shows everything";
        EXPECT_EQ(graphics.host.presenter.FrameCount(), frames);
        PresentToWindow();
        ASSERT_EQ(graphics.host.presenter.FrameCount(), frames + 1);
        const std::vector<uint32_t> shown = graphics.host.presenter.LastFrame();
        const int32_t w = graphics.host.presenter.FrameWidth();
        const int32_t h = graphics.host.presenter.FrameHeight();
        if (c.option == 0) {
            EXPECT_EQ(w, 800);
            EXPECT_EQ(shown[599 * 800 + 799], kRed);
            continue;
        }
        EXPECT_EQ(w, int32_t(c.desktop.width)) << c.option;
        EXPECT_EQ(h, int32_t(c.desktop.height)) << c.option;
        // The picture fills the display between the bars, which are opaque black.
        EXPECT_EQ(shown[(h / 2) * w + c.bar], kRed) << c.option;
        EXPECT_EQ(shown[(h - 1) * w + w / 2], kRed) << c.option;
        EXPECT_EQ(shown[(h - 1) * w + w - 2 - c.bar], kRed) << c.option;
        if (c.bar > 0) {
            // With option 2 the right bar reaches one pixel into the picture.
            EXPECT_EQ(shown[(h / 2) * w + c.bar - 1], 0xFF000000u);
            EXPECT_EQ(shown[(h / 2) * w + w - c.bar - 1], 0xFF000000u);
        }
    }
}

TEST(D3DFrame, AThumbnailShowsTheFirstLevelWithTheThumbnailImages) {
    testsupport::D3DGraphics graphics;
    graphics.WriteImage("red.epa", 20, 20, kRed);
    graphics.WriteImage("tb.epa", 10, 10, kBlue);
    ASSERT_TRUE(graphics.Start({{"pic", {"src = red.epa", "thumb = tb", "type = 6"}}}));
    AddColorObject(0, kGreen, 5, 0);
    SetObjectPosition(Object(AddObject("pic", 0, 6, 0)), 400, 300, 0);
    AddColorObject(0, kRed, 35, 0);  // a higher script level covers the screen
    DrawFrame();
    const std::vector<uint32_t> frame = graphics.Frame();
    ASSERT_EQ(SaveThumbnail("thumb000.gra"), 1u);
    EXPECT_EQ(graphics.Frame(), frame) << "a repaint still shows the frame";

    const std::vector<uint8_t> file =
        testsupport::ReadHostFile(graphics.SaveFolder() / "thumb000.gra");
    ASSERT_EQ(file.size(), 60016u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "THUM");
    auto pixel = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &file[16 + 4 * (y * 100 + x)], 4);
        return p;
    };
    // The thumbnail image stands in the object's place, at its own size, from the top-left.
    EXPECT_EQ(pixel(5, 5), kBlue);
    EXPECT_EQ(pixel(50, 37), kGreen);
    EXPECT_EQ(pixel(99, 74), kGreen);
    for (size_t i = 16 + 30000; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << i;
    // A thumbnail size that no file can hold writes nothing.
    g_iThumbWidth = 0;
    EXPECT_EQ(SaveThumbnail("thumb001.gra"), 0u);
    g_iThumbWidth = 100;
    // No texture stays bound after drawing a priority range either.
    DrawPriorityRange(0, 10);
    EXPECT_EQ(g_pLastTexture, nullptr);
}

}  // namespace

namespace {

TEST(D3DFrame, AStillSceneIsNeitherDrawnNorHandedOverAgain) {
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    GraphicObject* fill = Object(AddColorObject(0, kGreen, 1, 0));
    std::vector<platform::d3d::DeviceCall> log;
    g_pD3DDevice->SetCallLogForTesting(&log);
    // Whether the next frame was drawn, and whether it was handed over to the window.
    using Outcome = std::pair<bool, bool>;
    auto frame = [&] {
        log.clear();
        const uint32_t frames = graphics.host.presenter.FrameCount();
        DrawFrame();
        PresentToWindow();
        return Outcome{!log.empty(), graphics.host.presenter.FrameCount() != frames};
    };
    EXPECT_EQ(frame(), Outcome(true, true));
    EXPECT_EQ(frame(), Outcome(false, false)) << "nothing changed";
    SetObjectAlpha(fill, 128, 0);
    EXPECT_EQ(frame(), Outcome(true, true)) << "an object changed";
    EXPECT_EQ(frame(), Outcome(false, false));
    DrawPriorityRange(0, 10);
    EXPECT_EQ(frame(), Outcome(true, false)) << "drawn again, and just as the window shows it";
    ReleaseGraphicsDevice(0);
    ASSERT_EQ(RestoreGraphicsDevice(), 1u);
    g_pD3DDevice->SetCallLogForTesting(&log);
    EXPECT_EQ(frame(), Outcome(true, true)) << "a new device";
    // A layer that updates in the frame without saying whether it moves has every frame drawn;
    // once it answers, a still scene is kept again.
    Hooks().update_animations = [] {};
    EXPECT_EQ(frame(), Outcome(true, false));
    EXPECT_EQ(frame(), Outcome(true, false));
    Hooks().animations_moving = [] { return false; };
    EXPECT_EQ(frame(), Outcome(false, false));
    g_pD3DDevice->SetCallLogForTesting(nullptr);
}

// A capture of the screen (a flattened level) is drawn as the player saw the picture: its
// colours are not darkened by the alpha the blending left in the back buffer, and where the
// level drew nothing the levels below still show.
TEST(D3DFrame, AScreenCaptureLooksAsThePictureDid) {
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    AddColorObject(0, 0xFFFFFFFFu, 1, 0);
    SetObjectAlpha(Object(AddColorObject(0, kRed, 2, 0)), 128, 0);
    DrawFrame();
    const uint32_t seen = graphics.Pixel(10, 10);
    ASSERT_EQ(seen & 0xFF0000u, 0xFF0000u);
    ASSERT_NEAR(int(seen >> 8 & 0xFF), 0x80, 1) << "red at half alpha over white";
    DrawPriorityRange(0, 13);
    DeleteObjectsInRange(0, 13);
    ASSERT_NE(AddScreenCaptureObject(0, 0), 0u);
    DrawFrame();
    EXPECT_EQ(graphics.Pixel(10, 10) & 0xFFFFFFu, seen & 0xFFFFFFu);

    ClearObjectList();
    AddColorObject(0, kBlue, 1, 0);
    GraphicObject* square = Object(AddColorObject(0, kGreen, 32, 0));
    const RECT corner{0, 0, 100, 100};
    SetObjectSourceRect(square, &corner, 0);
    DrawFrame();
    DrawPriorityRange(30, 43);
    DeleteObjectsInRange(30, 43);
    ASSERT_NE(AddScreenCaptureObject(0, 30), 0u);
    DrawFrame();
    EXPECT_EQ(graphics.Pixel(10, 10), kGreen);
    EXPECT_EQ(graphics.Pixel(500, 500), kBlue) << "the level below shows where nothing was drawn";
}

// The frame kept for a still scene against a frame drawn afresh, after random changes of the
// objects through the setters and behind their back (the quake, which moves by itself, is
// tested with the drawing).
TEST(D3DFrame, AKeptFrameEqualsAFreshOneAfterAnyChange) {
    testsupport::D3DGraphics graphics;
    graphics.WriteImage("red.epa", 300, 20, kRed);
    graphics.WriteImage("blue.epa", 10, 10, kBlue);
    ASSERT_TRUE(graphics.Start());
    std::mt19937 random(1251);
    // One colour fill (of the whole screen, the slowest thing to draw) among the images.
    std::vector<uint32_t> ids{AddColorObject(0, 0x80FF00FFu, 2, 0)};
    auto any = [&]() -> GraphicObject* {
        return ids.empty() ? nullptr : FindGraphicObject(ids[random() % ids.size()]);
    };
    const std::function<void()> operations[] = {
        [&] {
            ids.push_back(AddObject(random() % 2 ? "red" : "blue", 3, int32_t(random() % 5), 0));
        },
        [&] { SetObjectPosition(any(), float(random() % 700), float(random() % 500), 0); },
        [&] { SetObjectZoom(any(), float(50 + random() % 200), 0); },
        [&] { SetObjectRotation(any(), float(random() % 360), 0); },
        [&] { SetObjectAlpha(any(), int32_t(random() % 300), 0); },
        [&] { SetObjectTint(any(), 255, int32_t(random() % 256), 0, 0); },
        [&] { SetObjectShowBits(any(), random() % 2, random() % 2 ? 3 : 4); },
        [&] {
            const RECT r{1, 1, int32_t(random() % 20), 15};
            SetObjectSourceRect(any(), &r, 0);
        },
        [&] {
            const int32_t d[8] = {5, 0, -5, 0, 5, 3, -5, 3};
            if (GraphicObject* o = any()) DisplaceObjectMesh(o, d);
        },
        [&] {
            if (GraphicObject* o = any()) SetObjectPriority(o, int32_t(random() % 5));
        },
        [&] { DeleteObject(any()); },
        [&] {
            if (GraphicObject* o = any()) AddChildObject(o, "blue", kInheritPosition);
        },
        [&] {
            if (GraphicObject* o = any()) o->chain = random() % 4;
        },
        [&] {
            if (GraphicObject* o = any()) o->live.y = float(random() % 500);
        },
        [&] { SetFrameClearColor(random() % 2 ? 0xFF203040u : 0); },
        [&] { DrawPriorityRange(0, 3); },
        [&] { SaveThumbnail("thumb009.gra"); },
        [] {},
    };
    for (int step = 0; step < 120; ++step) {
        operations[random() % std::size(operations)]();
        DrawFrame();
        const std::vector<uint32_t> kept = graphics.Frame();
        ForgetStillFrame();
        DrawFrame();
        ASSERT_TRUE(graphics.Frame() == kept) << "step " << step;
    }
}

}  // namespace

namespace {

TEST(D3DFrame, TransitionsGoToTheEffectsLayerOrEndAtOnce) {
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    Object(AddColorObject(0, kGreen, 1, 0));
    // Without the effects layer's transitions: over at once, the end draws the new screen.
    EXPECT_EQ(StartTransition(1, 500), platform::TimeMs());
    EXPECT_EQ(StepTransition(platform::TimeMs(), platform::TimeMs()), 1u);
    EndTransition();
    EXPECT_EQ(graphics.Pixel(10, 10), kGreen);
    std::vector<std::string> calls;
    Hooks().start_transition_d3d = [&](uint32_t type, uint32_t) {
        calls.push_back("start " + std::to_string(type));
        return 7u;
    };
    Hooks().step_transition_d3d = [&](uint32_t start, uint32_t) {
        calls.push_back("step " + std::to_string(start));
        return 0u;
    };
    Hooks().end_transition_d3d = [&] { calls.push_back("end"); };
    EXPECT_EQ(StartTransition(3, 500), 7u);
    EXPECT_EQ(StepTransition(7, 100), 0u);
    EndTransition();
    EXPECT_EQ(calls, (std::vector<std::string>{"start 3", "step 7", "end"}));
}

}  // namespace
