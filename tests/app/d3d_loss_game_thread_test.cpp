// The game thread on the Direct3D renderer when every video-memory surface is lost in the
// middle of a scene: it draws nothing while the display is lost, a repaint brings the device
// back, and the frames after it are the frames before, cached image textures included.
#include <gtest/gtest.h>

#include <vector>

#include "common/main_window_link.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphics_system.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/d3d/device_host.h"
#include "platform/d3d/ref_counted.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/game_messages.h"
#include "script/game_thread.h"
#include "support/d3d_graphics.h"
#include "support/image_store_folder.h"
#include "support/quiet_game_services.h"

namespace {

using namespace engine;

// The game thread's graphics through the graphics core; every turn waits and draws.
class DrawingServices : public testsupport::QuietGameServices {
public:
    bool InitGraphics(uint32_t renderer) override {
        return ::engine::InitGraphics("test", renderer) != 0;
    }
    bool IsGraphicsLost() override { return ::engine::IsGraphicsLost() != 0; }
    void DrawFrame() override { ::engine::DrawFrame(); }
    void PresentToWindow() override { ::engine::PresentToWindow(); }
    bool PresentRect(int left, int top, int right, int bottom) override {
        const RECT rect{left, top, right, bottom};
        return PresentRectToWindow(&rect);
    }
    void ReleaseGraphicsDevice(bool full) override {
        ++releases;
        ::engine::ReleaseGraphicsDevice(full);
    }
    bool RestoreGraphicsDevice() override { return ::engine::RestoreGraphicsDevice() != 0; }
    bool ExecScriptCommand(GameTurn& turn) override {
        turn.dwGameMode = WAIT_HALT;
        return true;
    }
    void RunWaitMode(GameTurn& turn) override {
        DrawFrame();
        turn.drawn = true;
    }
    int releases = 0;
};

// The window as the game thread sees it: every repaint covers the whole client area.
class PaintedWindow : public MainWindowTarget {
public:
    intptr_t WndProc(uint32_t, uintptr_t, intptr_t) override { return 0; }
    void Minimize() override { minimised = true; }
    void Restore() override { minimised = false; }
    bool TakeDirtyRect(RECT* out) override {
        *out = RECT{0, 0, 800, 600};
        return true;
    }
    bool minimised = false;
};

// The game thread started on the Direct3D renderer with the services and the window above.
class D3DLossOnTheGameThread : public ::testing::Test {
protected:
    void SetUp() override {
        SetGameServices(&services);
        SetMainWindowTarget(&window);
        g_bAppActive = 1;
        g_bForceSoftwareRenderer = 0;
    }
    void TearDown() override {
        ExitGame();
        ClearMainWindowTarget(&window);
        SetGameServices(nullptr);
    }
    // Start-up takes the Direct3D renderer.
    void Start() {
        ASSERT_TRUE(InitGameThread());
        ASSERT_NE(g_pD3DDevice, nullptr);
    }

    testsupport::D3DGraphics graphics;
    DrawingServices services;
    PaintedWindow window;
    GameTurn turn;
};

TEST_F(D3DLossOnTheGameThread, AfterTheRestoreTheSameFrameComesBack) {
    graphics.WriteGraph("bg.epa", testsupport::EpOfPixels(800, 600, [](uint32_t x, uint32_t y) {
                            return 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | (x ^ y);
                        }));
    graphics.WriteImage("sprite.epa", 40, 30, 0xC0336699u);
    ASSERT_NO_FATAL_FAILURE(Start());
    AddObject("bg", 3, 1, 0);
    SetObjectPosition(FindGraphicObject(AddObject("sprite", 0, 5, 0)), 300, 200, 0);
    SetObjectAlpha(FindGraphicObject(AddColorObject(0, 0x80FF0000u, 7, 0)), 64, 0);
    BeginTurns(turn);
    RunTurn(turn);
    RunTurn(turn);
    const std::vector<uint32_t> before = graphics.host.presenter.LastFrame();
    ASSERT_EQ(before.size(), 800u * 600u);
    std::vector<void*> tiles_before;
    for (const ImageCacheEntry& e : g_aImageCache) {
        if (e.used && e.textures) tiles_before.push_back(e.textures[0]);
    }
    ASSERT_EQ(tiles_before.size(), 2u);

    // Every video-memory surface goes: the turns draw and show nothing.
    platform::d3d::LoseAllVideoMemorySurfaces();
    const uint32_t frames = graphics.host.presenter.FrameCount();
    RunTurn(turn);
    RunTurn(turn);
    EXPECT_EQ(graphics.host.presenter.FrameCount(), frames);
    EXPECT_EQ(IsGraphicsLost(), 1u);

    // A repaint cannot be shown; the device is released and made again, the cached images
    // get new textures filled from their pixels, and the game goes on.
    ASSERT_TRUE(platform::CurrentThreadQueue().Post(platform::kWmPaint, 0, 0));
    RunTurn(turn);
    EXPECT_EQ(IsGraphicsLost(), 0u);
    EXPECT_FALSE(window.minimised);
    RunTurn(turn);
    EXPECT_GT(graphics.host.presenter.FrameCount(), frames);
    EXPECT_EQ(graphics.host.presenter.LastFrame(), before);
    size_t renewed = 0;
    for (const ImageCacheEntry& e : g_aImageCache) {
        if (e.used && e.textures && e.textures[0]) ++renewed;
    }
    EXPECT_EQ(renewed, 2u);
}

// A repaint that neither the blit nor the drawing contexts can copy to the window, turn after
// turn: the device is not lost, so it is not released and made again each time; the window
// gets the whole frame with the turn's present instead, and the game goes on.
TEST_F(D3DLossOnTheGameThread, ARepaintNoCopyCanShowIsShownByTheNextPresent) {
    ASSERT_NO_FATAL_FAILURE(Start());
    AddColorObject(0, 0xFF336699u, 1, 0);
    BeginTurns(turn);
    RunTurn(turn);
    RunTurn(turn);
    const std::vector<uint32_t> shown = graphics.host.presenter.LastFrame();
    const uint32_t frames = graphics.host.presenter.FrameCount();
    RunTurn(turn);
    ASSERT_EQ(graphics.host.presenter.FrameCount(), frames) << "a still frame is shown once";

    // Each failed repaint shows the window's context as it stands when it is given back, and
    // the turn's present then hands the whole frame over.
    uint32_t handed = frames;
    for (int paint = 1; paint <= 3; ++paint) {
        graphics.host.Faults().failBltCount = 1;   // the blit is refused,
        graphics.host.Faults().lockBusyCount = 1;  // and the back buffer's context with it
        ASSERT_TRUE(platform::CurrentThreadQueue().Post(platform::kWmPaint, 0, 0));
        RunTurn(turn);
        EXPECT_EQ(graphics.host.Faults().lockBusyCount, 0u) << "the repaint was not tried";
        EXPECT_EQ(services.releases, 0) << paint;
        EXPECT_EQ(graphics.host.presenter.FrameCount(), handed + 2) << paint;
        EXPECT_EQ(graphics.host.presenter.LastFrame(), shown);
        handed = graphics.host.presenter.FrameCount();
    }
    RunTurn(turn);
    EXPECT_EQ(graphics.host.presenter.FrameCount(), handed) << "the window shows the frame again";
    EXPECT_FALSE(window.minimised);
}

// Full-screen switches and focus changes interleaved, as a player's Alt+Enter meets the window
// manager's own focus changes. A switch made while the window lacks the focus leaves the new
// display's device standing, and a window that loses the focus keeps its device; whatever the
// focus then does, each display must hold the objects of one device, never a second made over
// the first. The device layer counts its live objects: after each turn the display in use
// holds as many as it did after a plain switch.
TEST_F(D3DLossOnTheGameThread, SwitchesBetweenFocusChangesLeaveOneDeviceStanding) {
    ASSERT_NO_FATAL_FAILURE(Start());
    AddColorObject(0, 0xFF336699u, 1, 0);
    BeginTurns(turn);
    RunTurn(turn);
    auto post = [](uint32_t message, uintptr_t wParam = 0) {
        ASSERT_TRUE(platform::CurrentThreadQueue().Post(message, wParam, 0));
    };
    auto full_screen = [] { return (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0; };
    const size_t windowed = platform::d3d::LiveObjectCount();
    post(GM_TOGGLE_FULLSCREEN);
    RunTurn(turn);
    ASSERT_TRUE(full_screen());
    const size_t whole_screen = platform::d3d::LiveObjectCount();
    post(GM_TOGGLE_FULLSCREEN);
    RunTurn(turn);
    ASSERT_FALSE(full_screen());
    ASSERT_EQ(platform::d3d::LiveObjectCount(), windowed);

    constexpr uintptr_t kLost = 0, kGained = 1;
    struct Message {
        uint32_t message;
        uintptr_t wParam;
    };
    const Message toggle{GM_TOGGLE_FULLSCREEN, 0}, lost{platform::kWmActivateApp, kLost},
        gained{platform::kWmActivateApp, kGained};
    // Each entry is one turn's messages.
    // clang-format off
    const std::vector<std::vector<Message>> turns = {
        // Into full screen while inactive, the focus back a turn later.
        {lost}, {toggle}, {gained},
        // Out of it with a focus change on either side, all in one turn.
        {lost, toggle, gained},
        // In again, the focus back in the switch's turn.
        {lost}, {toggle, gained},
        // Out while inactive, a second loss in the window, the focus back.
        {lost}, {toggle}, {lost}, {gained},
        // In, a focus flicker within a turn, out.
        {toggle}, {lost, gained}, {toggle},
    };
    // clang-format on
    bool focused = true;
    for (size_t i = 0; i < turns.size(); ++i) {
        for (const Message& m : turns[i]) {
            post(m.message, m.wParam);
            if (m.message == platform::kWmActivateApp) focused = m.wParam == kGained;
        }
        RunTurn(turn);
        // The focus back means the game plays on, whatever the switches did meanwhile.
        EXPECT_EQ(g_bAppActive, focused ? 1u : 0u) << "after turn " << i;
        if (IsGraphicsLost()) continue;  // released for a focus loss in full screen
        EXPECT_EQ(platform::d3d::LiveObjectCount(), full_screen() ? whole_screen : windowed)
            << "after turn " << i;
    }
    EXPECT_FALSE(full_screen());
    EXPECT_EQ(platform::d3d::LiveObjectCount(), windowed);
}

}  // namespace
