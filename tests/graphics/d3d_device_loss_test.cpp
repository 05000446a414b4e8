// Device loss, restore and the full-screen switch of the Direct3D renderer, with the fault
// plan at every step of the restore, and the screen mapping of scaled full screen.
#include "graphics/d3d_device_loss.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "common/main_window_link.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_setup.h"
#include "graphics/image_cache.h"
#include "graphics/object_list.h"
#include "graphics/soft_renderer.h"
#include "platform/d3d/ref_counted.h"
#include "platform/window/display_modes.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"

namespace {

using namespace engine;
namespace d3d = platform::d3d;
using testsupport::D3DRendererHost;

constexpr uint32_t kColour = 0xFF4080C0u;

// Every tile of a textured cache image holds its pixels.
bool TilesHold(void* textures, uint32_t colour) {
    const ImageCacheEntry* e = FindCacheEntryByPointer(textures);
    for (uint32_t k = 0; k < e->tile_count; ++k) {
        auto* tile = reinterpret_cast<d3d::Surface*>(e->textures[k]);
        if (!tile || tile->IsLost() != d3d::Result::Ok) return false;
        uint32_t texel;
        std::memcpy(&texel, tile->Bits(), 4);
        if (texel != colour) return false;
    }
    return true;
}

class D3DDeviceLoss : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(InitD3D(0), kD3DReady);
        InitGraphicBase();
        image_ = LoadCanvasImage(IMAGE_TEXTURED, "canvas", 300, 300, kColour, nullptr, nullptr, 0,
                                 nullptr);
        ASSERT_NE(image_, nullptr);
    }
    void TearDown() override {
        ReleaseImage(image_);
        ShutdownImageStore();
    }
    D3DRendererHost host_;
    testsupport::ImageStoreFolder folder_;
    void* image_ = nullptr;
};

TEST_F(D3DDeviceLoss, ALossIsReportedUntilTheRestoreAndTheCachedTexturesComeBack) {
    EXPECT_EQ(IsD3DLost(), 0u);
    d3d::LoseAllVideoMemorySurfaces();
    EXPECT_EQ(IsD3DLost(), 1u);
    ReleaseD3DResources(0);
    EXPECT_EQ(IsD3DLost(), 1u) << "no primary";
    EXPECT_NE(g_pDirectDraw, nullptr) << "flag 0 keeps the DirectDraw object";
    ASSERT_EQ(RestoreD3DResources(), 1u);
    EXPECT_EQ(IsD3DLost(), 0u);
    EXPECT_TRUE(TilesHold(image_, kColour));

    // A release with flag 1 lets the DirectDraw object go too; the restore makes a new one.
    ReleaseD3DResources(1);
    EXPECT_EQ(g_pDirectDraw, nullptr);
    ASSERT_EQ(RestoreD3DResources(), 1u);
    EXPECT_TRUE(TilesHold(image_, kColour));
    EXPECT_EQ(g_pBackBuffer->Width(), 800u);
    EXPECT_NE(g_pClipper, nullptr);
}

TEST_F(D3DDeviceLoss, EveryFailedRestoreLeavesNothingAndTheNextOneSucceeds) {
    struct Case {
        std::string name;
        std::function<void(d3d::FaultPlan&, d3d::DeviceConfig&)> arrange;
    };
    using P = d3d::FaultPlan&;
    using C = d3d::DeviceConfig&;
    const Case cases[] = {
        {"DirectDraw", [](P p, C) { p.failDirectDrawCreate = true; }},
        {"cooperative level", [](P p, C) { p.failCooperativeLevel = true; }},
        {"primary", [](P p, C) { p.failCreateSurfaceAt = 1; }},
        {"back buffer", [](P p, C) { p.failCreateSurfaceAt = 2; }},
        {"Direct3D", [](P p, C) { p.failGetDirect3D = true; }},
        {"device", [](P, C c) { c.deviceTypes = {}; }},
        {"staging surface", [](P p, C) { p.failCreateSurfaceAt = 4; }},
        // The device is back but the tiles cannot be made (the device caps were read at set-up).
        {"cached texture", [](P, C c) { c.maxTextureWidth = 128; }},
    };
    for (const Case& c : cases) {
        ReleaseD3DResources(1);
        d3d::DeviceConfig config;
        c.arrange(host_.Faults(), config);
        d3d::SetDeviceConfig(config);
        EXPECT_EQ(RestoreD3DResources(), 0u) << c.name;
        // A failed device restore leaves nothing; failed tiles leave the device restored.
        if (c.name != "cached texture") {
            EXPECT_EQ(IsD3DLost(), 1u) << c.name;
            EXPECT_TRUE(D3DRendererHost::NoRendererObjects()) << c.name;
        }
        host_.Faults() = d3d::FaultPlan{};
        d3d::SetDeviceConfig(d3d::DeviceConfig{});
        // As the game thread does after a failed restore: release, then restore again.
        ReleaseD3DResources(0);
        ASSERT_EQ(RestoreD3DResources(), 1u) << c.name;
        EXPECT_EQ(IsD3DLost(), 0u) << c.name;
        EXPECT_TRUE(TilesHold(image_, kColour)) << c.name;
    }
    // A z-buffer that cannot be made does not stop the restore.
    ReleaseD3DResources(0);
    host_.Faults().failCreateSurfaceAt = 3;
    EXPECT_EQ(RestoreD3DResources(), 1u);
    EXPECT_EQ(g_pZBuffer, nullptr);
}

TEST_F(D3DDeviceLoss, TheFullScreenSwitchGoesThereAndBack) {
    // The way the game thread switches: release with flag 1, flip, restore.
    ReleaseD3DResources(1);
    g_dwSystemFlags.fetch_xor(kSystemFlagFullScreen);
    ASSERT_EQ(RestoreD3DResources(), 1u);
    EXPECT_TRUE(host_.presenter.IsFullscreen());
    EXPECT_EQ(host_.presenter.CurrentMode().width, 800u);
    EXPECT_EQ(g_pClipper, nullptr);
    EXPECT_TRUE(TilesHold(image_, kColour));

    // The movie loop's switch: the device is gone until the next restore.
    ToggleD3DFullscreen();
    EXPECT_EQ(g_dwSystemFlags.load() & kSystemFlagFullScreen, 0u);
    EXPECT_FALSE(host_.presenter.IsFullscreen());
    EXPECT_EQ(IsD3DLost(), 1u);
    ASSERT_EQ(RestoreD3DResources(), 1u);
    EXPECT_EQ(IsD3DLost(), 0u);
    EXPECT_NE(g_pClipper, nullptr);
    EXPECT_EQ(g_pBackBuffer->Width(), 800u);
}

TEST_F(D3DDeviceLoss, WithoutRoomForTheScaleTextureTheSecondTryRunsUnscaled) {
    ReleaseD3DResources(1);
    g_dwSystemFlags.store(kSystemFlagFullScreen);
    g_dwDisplayOption.store(2);
    // The flip chain, the z-buffer and the staging surface come before the scale texture.
    host_.Faults().failCreateSurfaceAt = 4;
    ASSERT_EQ(RestoreD3DResources(), 1u);
    EXPECT_EQ(g_dwDisplayOption.load(), 0u);
    EXPECT_EQ(g_pScaleTexture, nullptr);
    EXPECT_EQ(host_.presenter.CurrentMode().width, 800u);
    uint32_t point = (10u << 16) | 100u;
    ScreenToLogicalPoint(&point);
    EXPECT_EQ(point, (10u << 16) | 100u);
}

TEST_F(D3DDeviceLoss, OptionBit3SwitchesThroughTheHost) {
    platform::FakeDisplayModes modes;
    platform::SetDisplayModesForTesting(&modes);
    g_dwGraphicsOptions = kGraphicsOptionHostDisplayMode;
    ToggleD3DFullscreen();
    EXPECT_NE(g_pDisplayMode, nullptr);
    EXPECT_EQ(modes.log.back(), "apply 800x600");
    ASSERT_EQ(RestoreD3DResources(), 1u);
    EXPECT_EQ(g_dwDisplayWidth, 800u);
    // Releasing without the flag keeps the display; with it, the desktop comes back.
    ReleaseD3DResourcesKeepDD();
    EXPECT_EQ(g_pDirectDraw, nullptr) << "option bit 3 lets the DirectDraw object go too";
    EXPECT_NE(g_pDisplayMode, nullptr);
    ASSERT_EQ(RestoreD3DResources(), 1u);
    ToggleD3DFullscreen();
    EXPECT_EQ(g_pDisplayMode, nullptr);
    EXPECT_EQ(modes.log.back(), "restore");
    ASSERT_EQ(RestoreD3DResources(), 1u);
    EXPECT_NE(g_pClipper, nullptr);
    platform::SetDisplayModesForTesting(nullptr);
}

TEST_F(D3DDeviceLoss, AnObjectsLostTexturesAreRestoredAndFilledAgain) {
    auto object = std::make_unique<GraphicObject>();
    object->image = image_;
    g_apObjects[0] = object.get();
    g_nObjects = 1;
    const ImageCacheEntry* e = FindCacheEntryByPointer(image_);
    auto* tile = reinterpret_cast<d3d::Surface*>(e->textures[1]);
    tile->LoseForTesting();
    EXPECT_EQ(IsD3DLost(), 1u);
    EXPECT_EQ(RefreshAllObjectTextures(), 1u);
    EXPECT_EQ(IsD3DLost(), 0u);
    EXPECT_TRUE(TilesHold(image_, kColour)) << "filled again, not left as restored";
    g_apObjects[0] = nullptr;
    g_nObjects = 0;
}

TEST(D3DScreenMapping, PointsAndRectanglesFollowTheScaledPicture) {
    D3DRendererHost host;
    SetDisplayGeometry(1920, 1080, 2);
    auto map = [](uint32_t x, uint32_t y) {
        uint32_t p = (y << 16) | x;
        ScreenToLogicalPoint(&p);
        return p;
    };
    RECT screen;
    // In a window nothing changes.
    EXPECT_EQ(map(100, 10), (10u << 16) | 100u);
    GetScreenRectD3D(&screen);
    EXPECT_EQ(screen.left, 0);
    EXPECT_EQ(screen.right, 800);

    g_dwSystemFlags.store(kSystemFlagFullScreen);
    g_dwDisplayOption.store(2);
    EXPECT_EQ(map(240, 0), 0u);
    EXPECT_EQ(map(1679, 1079), (599u << 16) | 799u);
    EXPECT_EQ(map(100, 10), (5u << 16) | 0xFFB3u) << "-77, truncated from -77.8";
    GetScreenRectD3D(&screen);
    EXPECT_EQ(screen.left, 240);
    EXPECT_EQ(screen.top, 0);
    EXPECT_EQ(screen.right, 1680);
    EXPECT_EQ(screen.bottom, 1080);
    // No scale ever set: points stay as they are rather than divided by zero.
    g_fScaleX = g_fScaleY = 0.0f;
    EXPECT_EQ(map(100, 10), (10u << 16) | 100u);
}

}  // namespace
