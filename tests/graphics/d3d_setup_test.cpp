// Bringing the Direct3D renderer up on the device layer: the window and full-screen set-ups,
// every failure the fault plan can cause, the display modes and the scaled geometry, the
// colour test, and taking it down again.
#include "graphics/d3d_setup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "graphics/d3d_renderer.h"
#include "graphics/soft_renderer.h"
#include "platform/d3d/ref_counted.h"
#include "platform/window/display_modes.h"
#include "support/d3d_renderer_host.h"

namespace {

using namespace engine;
namespace d3d = platform::d3d;
using testsupport::D3DRendererHost;

// A window set-up (argument 0) with the host's default device layer: every object but the scale
// texture is made, the back buffer is 800 x 600, and after ReleaseD3D no renderer global and no
// device-layer object is left.
TEST(D3DSetUp, AWindowSetUpMakesEveryObjectAndLeavesTheFrameClear) {
    D3DRendererHost host;
    ASSERT_EQ(InitD3D(0), kD3DReady);
    EXPECT_NE(g_pDirectDraw, nullptr);
    EXPECT_NE(g_pPrimarySurface, nullptr);
    EXPECT_NE(g_pClipper, nullptr);
    EXPECT_NE(g_pD3DDevice, nullptr);
    EXPECT_NE(g_pStagingSurface, nullptr);
    // The window set-up makes no scale texture; the full-screen tests below show one made for
    // display options 1 and 2.
    EXPECT_EQ(g_pScaleTexture, nullptr);
    ASSERT_NE(g_pZBuffer, nullptr);
    EXPECT_EQ(g_pBackBuffer->AttachedZBuffer(), g_pZBuffer);
    EXPECT_EQ(g_pBackBuffer->Width(), 800u);
    EXPECT_EQ(g_pBackBuffer->Height(), 600u);
    // With the default first device type the z-buffer goes to video memory;
    // TheZBufferFollowsTheDeviceTypeThatOffersAPlainFormat shows it going to system memory for
    // another type.
    EXPECT_EQ(g_pZBuffer->Memory(), d3d::MemoryKind::Video);
    // The first z format without stencil of the first device type; the A8R8G8B8 textures.
    EXPECT_EQ(g_cDeviceType, 1);
    EXPECT_EQ(g_ddpfZBuffer, d3d::kFormatZ16);
    EXPECT_EQ(g_ddpfTexture, d3d::kFormatArgb32);
    EXPECT_EQ(g_bTextureFormatFound, 1);
    EXPECT_EQ(g_dwMaxTileEdge, 256u);
    // 1024 bytes a row is 256 pixels of 4 bytes, one tile edge of the A8R8G8B8 format.
    EXPECT_EQ(g_dwStagingPitch, 1024u);
    EXPECT_EQ(g_dwAntialias, 0u);
    uint32_t w = 0, h = 0;
    GetDisplaySize(&w, &h);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    // The set-up clears the back buffer, so every pixel, alpha included, reads back as 0.
    for (uint32_t p : D3DRendererHost::BackBufferPixels()) ASSERT_EQ(p, 0u);
    // ReleaseD3D returns 1 after a full set-up.
    EXPECT_EQ(ReleaseD3D(), 1u);
    EXPECT_TRUE(D3DRendererHost::NoRendererObjects());
    EXPECT_EQ(d3d::LiveObjectCount(), 0u);
}

// Each case breaks one step of the set-up, by a fault or by a device configuration, and says
// whether InitD3D must still come up. failCreateSurfaceAt = n fails the nth surface creation; in a
// window the order is primary 1, back buffer 2, z-buffer 3, staging 4, managed test texture 5. A
// failed z-buffer or test texture is survived; a texture limit of 512 in height fails while 1024
// by 1024 passes.
TEST(D3DSetUp, EveryFailureReleasesWhatWasMade) {
    struct Case {
        std::string name;
        std::function<void(D3DRendererHost&)> arrange;
        uint32_t want;
    };
    using F = D3DRendererHost&;
    const Case cases[] = {
        {"no DirectDraw", [](F h) { h.Faults().failDirectDrawCreate = true; }, kD3DFailed},
        {"cooperative level", [](F h) { h.Faults().failCooperativeLevel = true; }, kD3DFailed},
        {"primary", [](F h) { h.Faults().failCreateSurfaceAt = 1; }, kD3DFailed},
        {"clipper", [](F h) { h.Faults().failCreateClipper = true; }, kD3DFailed},
        {"back buffer", [](F h) { h.Faults().failCreateSurfaceAt = 2; }, kD3DFailed},
        {"z-buffer (not needed)", [](F h) { h.Faults().failCreateSurfaceAt = 3; }, kD3DReady},
        {"staging surface", [](F h) { h.Faults().failCreateSurfaceAt = 4; }, kD3DFailed},
        {"managed test texture (system memory serves)",
         [](F h) { h.Faults().failCreateSurfaceAt = 5; }, kD3DReady},
        {"no Direct3D", [](F h) { h.Faults().failGetDirect3D = true; }, kD3DFailed},
        {"only stencil z formats", [](F h) { h.Config().zBufferFormats = {d3d::kFormatZ24S8}; },
         kD3DFailed},
        {"no device type", [](F h) { h.Config().deviceTypes = {}; }, kD3DFailed},
        {"software device only", [](F h) { h.Config().deviceTypes = {d3d::DeviceType::Rgb}; },
         kD3DReady},
        {"no 32-bit rendering", [](F h) { h.Config().render32 = false; }, kD3DFailed},
        {"textures 2048 x 512", [](F h) { h.Config().maxTextureHeight = 512; }, kD3DFailed},
        {"textures 1024 x 1024",
         [](F h) { h.Config().maxTextureWidth = h.Config().maxTextureHeight = 1024; }, kD3DReady},
        {"textures without alpha", [](F h) { h.Config().textureFormats = {d3d::kFormatXrgb32}; },
         kD3DFailed},
        {"no texture format", [](F h) { h.Config().textureFormats = {}; }, kD3DFailed},
    };
    // A fresh host for each case, so faults and configuration never carry over; ApplyConfig runs
    // after arrange so that Config changes reach the device layer before InitD3D.
    for (const Case& c : cases) {
        D3DRendererHost host;
        c.arrange(host);
        host.ApplyConfig();
        EXPECT_EQ(InitD3D(0), c.want) << c.name;
        // A failed set-up must give back everything it made before the failing step.
        if (c.want == kD3DFailed) {
            EXPECT_TRUE(D3DRendererHost::NoRendererObjects()) << c.name;
            EXPECT_EQ(d3d::LiveObjectCount(), 0u) << c.name;
        } else {
            // Even with 1024 x 1024 textures or the software device, the tile edge stays 256.
            EXPECT_EQ(g_dwMaxTileEdge, 256u) << c.name;
        }
        // ReleaseD3D runs after failures too, so it has to cope with globals that were never made,
        // and it must still leave no live object.
        ReleaseD3D();
        EXPECT_EQ(d3d::LiveObjectCount(), 0u) << c.name;
    }
}

// When only the second and third device types offer z formats, the set-up takes the first of them
// that has a plain one: device type 3, with its z-buffer in system memory.
TEST(D3DSetUp, TheZBufferFollowsTheDeviceTypeThatOffersAPlainFormat) {
    D3DRendererHost host;
    host.Config().zBufferDeviceTypes = {d3d::DeviceType::Mmx, d3d::DeviceType::Rgb};
    host.ApplyConfig();
    ASSERT_EQ(InitD3D(0), kD3DReady);
    EXPECT_EQ(g_cDeviceType, 3);
    EXPECT_EQ(g_pZBuffer->Memory(), d3d::MemoryKind::System);
}

// RateTextureFormat ranks A8R8G8B8 as 4, X8R8G8B8 as 3 and 24-bit RGB as 2; any other format, even
// one with alpha, is -1 and unusable.
TEST(D3DSetUp, TextureFormatsAreRatedByTheirChannels) {
    const d3d::PixelFormat rgb24 = d3d::kFormatRgb24;
    // A 16-bit format with 4-bit channels and alpha in the top four bits.
    const d3d::PixelFormat odd_alpha{
        d3d::kPfRgb | d3d::kPfAlphaPixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 0, 0};
    struct Case {
        d3d::PixelFormat format;
        int32_t want;
    } cases[] = {{d3d::kFormatArgb32, 4},  {d3d::kFormatXrgb32, 3}, {rgb24, 2},
                 {d3d::kFormatRgb565, -1}, {odd_alpha, -1},         {d3d::kFormatZ16, -1}};
    for (const Case& c : cases) EXPECT_EQ(RateTextureFormat(c.format), c.want) << c.format.bitCount;
    d3d::PixelFormat found{};
    // The z-format callback returns true to keep enumerating past a stencil format and false to
    // stop at a plain one, writing it to the context; with a null context it still stops.
    EXPECT_TRUE(EnumZBufferFormatCallback(d3d::kFormatZ24S8, &found)) << "stencil: go on";
    EXPECT_FALSE(EnumZBufferFormatCallback(d3d::kFormatZ16, &found));
    EXPECT_EQ(found, d3d::kFormatZ16);
    EXPECT_FALSE(EnumZBufferFormatCallback(d3d::kFormatZ16, nullptr));
}

// JudgeColourTest returns 0 when the read-back passes and 1 when it fails. Of the first 255
// pixels, 127 matching (128 wrong) still passes and 126 matching (129 wrong) fails; the 256th
// pixel is never looked at.
TEST(D3DSetUp, TheColourTestCountsTheFirst255PixelsInTheBitsThatMatter) {
    std::vector<uint32_t> test(256), back(256);
    // A grey ramp: i times 0x010101 puts i in red, green and blue, so i = 2 gives 0xFF020202.
    for (uint32_t i = 0; i < 256; ++i) test[i] = 0xFF000000u | i * 0x010101u;
    auto with_matches = [&](int matches) {
        // XOR with 0x00800000 flips the top bit of red, a bit that counts.
        for (int i = 0; i < 256; ++i) back[i] = i < matches ? test[i] : test[i] ^ 0x00800000u;
        return JudgeColourTest(test.data(), back.data());
    };
    EXPECT_EQ(with_matches(256), 0u);
    EXPECT_EQ(with_matches(127), 0u);
    EXPECT_EQ(with_matches(126), 1u);
    // Alpha and the two low bits of red and blue and the low bit of green do not count.
    for (int i = 0; i < 256; ++i) back[i] = (test[i] & 0x00FFFFFFu) ^ 0x00030103u;
    EXPECT_EQ(JudgeColourTest(test.data(), back.data()), 0u);
    EXPECT_EQ(JudgeColourTest(test.data(), nullptr), 1u) << "a failed read-back";
}

// 300 busy locks use up every try: the read-back sleeps 10 ms between tries, 299 times, then gives
// up. The set-up reports kD3DColoursWrong but keeps the device.
TEST(D3DSetUp, AColourTestWhoseReadBackFailsLeavesTheRendererUp) {
    D3DRendererHost host;
    // The read-back is the set-up's only lock: a surface that stays busy fails it.
    host.Faults().lockBusyCount = 300;
    EXPECT_EQ(InitD3D(0), kD3DColoursWrong);
    EXPECT_NE(g_pD3DDevice, nullptr);
    EXPECT_EQ(host.clock->TotalSleptMs(), 299u * 10u);
}

// The 800 x 600 picture is scaled by the smaller of the two ratios and centred. For 1920 x 1080,
// 1080 / 600 = 1.8 against 2.4, so the picture is 1440 wide and 240 from the left, with bars at
// 0..240 and 1680..1920 (1679 with option 2). For 1280 x 1024 the scale is 1.6, 960 high, with
// bars 32 deep. For 1024 x 768 the bars have zero height.
TEST(D3DSetUp, TheScaledGeometryKeepsTheAspectRatio) {
    struct Case {
        uint32_t w, h, option;
        float scale, ox, oy;
        float bar1[4], bar2[4];  // left, top, right, bottom
    } cases[] = {
        {1920, 1080, 2, 1.8f, 240, 0, {0, 0, 240, 1080}, {1679, 0, 1920, 1080}},
        {1920, 1080, 1, 1.8f, 240, 0, {0, 0, 240, 1080}, {1680, 0, 1920, 1080}},
        {1280, 1024, 1, 1.6f, 0, 32, {0, 0, 1280, 32}, {0, 992, 1280, 1024}},
        {1024, 768, 1, 1.28f, 0, 0, {0, 0, 1024, 0}, {0, 768, 1024, 768}},
    };
    for (const Case& c : cases) {
        SetDisplayGeometry(c.w, c.h, c.option);
        EXPECT_FLOAT_EQ(g_fScaleX, c.scale) << c.w;
        EXPECT_FLOAT_EQ(g_fScaleY, c.scale) << c.w;
        EXPECT_FLOAT_EQ(g_fOffsetX, c.ox) << c.w;
        EXPECT_FLOAT_EQ(g_fOffsetY, c.oy) << c.w;
        const float* bars[2] = {c.bar1, c.bar2};
        for (int k = 0; k < 2; ++k) {
            // Each bar is four vertices: v[0] is its top-left corner and v[3] its bottom-right,
            // all opaque black.
            const d3d::TLVertex* v = g_LetterboxBars + k * 4;
            EXPECT_FLOAT_EQ(v[0].x, bars[k][0]) << c.w << " bar " << k;
            EXPECT_FLOAT_EQ(v[0].y, bars[k][1]) << c.w << " bar " << k;
            EXPECT_FLOAT_EQ(v[3].x, bars[k][2]) << c.w << " bar " << k;
            EXPECT_FLOAT_EQ(v[3].y, bars[k][3]) << c.w << " bar " << k;
            EXPECT_EQ(v[1].diffuse, 0xFF000000u);
        }
        EXPECT_FLOAT_EQ(g_ScaleQuad[0].x, c.ox);
        EXPECT_FLOAT_EQ(g_ScaleQuad[3].y, c.h - c.oy);
        // The quad's texture coordinates, 800 / 1024 and 600 / 1024, cover only the picture's
        // corner of the scale texture.
        EXPECT_FLOAT_EQ(g_ScaleQuad[3].u, 0.78125f);
        EXPECT_FLOAT_EQ(g_ScaleQuad[3].v, 0.5859375f);
    }
}

// Option 0 wants 800 x 600 at 32 bits and takes 24 bits if that is refused. Option 1 takes the
// smallest listed mode at least 800 x 600, here 1024 x 768. Option 2 sets 1920 x 1080 even with an
// empty mode list. The rate is always set as 0.
TEST(D3DSetUp, FullScreenTakesTheModeOfTheDisplayOption) {
    struct Case {
        uint32_t option;
        std::vector<platform::ScreenMode> modes;
        std::vector<platform::ScreenMode> refused;
        platform::ScreenMode want;
        bool scaled;
    } cases[] = {
        {0, {{800, 600, 32, 60}}, {}, {800, 600, 32, 0}, false},
        {0, {{800, 600, 32, 60}}, {{800, 600, 32, 0}}, {800, 600, 24, 0}, false},
        // The smallest mode that holds the picture, wherever it stands in the list.
        {1,
         {{1280, 1024, 32, 60},
          {640, 480, 32, 60},
          {640, 480, 24, 60},
          {1024, 768, 32, 60},
          {1920, 1080, 32, 60}},
         {},
         {1024, 768, 32, 0},
         true},
        {2, {}, {}, {1920, 1080, 32, 0}, true},
    };
    for (const Case& c : cases) {
        D3DRendererHost host;
        host.presenter.SetModes(c.modes);
        for (const auto& m : c.refused) host.presenter.RefuseMode(m);
        // Full screen needs the flag set before InitD3D(1); the set-up may clear the flag again
        // when it falls back.
        g_dwDisplayOption.store(c.option);
        g_dwSystemFlags.store(kSystemFlagFullScreen);
        ASSERT_EQ(InitD3D(1), kD3DReady) << c.option;
        EXPECT_TRUE(host.presenter.IsFullscreen());
        EXPECT_EQ(host.presenter.CurrentMode(), c.want) << c.option;
        EXPECT_EQ(g_dwDisplayWidth, c.want.width);
        EXPECT_EQ(g_pBackBuffer->Width(), c.want.width);
        // Full screen draws into the flip chain's back buffer, not into an off-screen surface.
        EXPECT_EQ(g_pBackBuffer->Caps() & d3d::kCapsBackBuffer, d3d::kCapsBackBuffer);
        EXPECT_EQ(g_pScaleTexture != nullptr, c.scaled) << c.option;
        EXPECT_EQ(g_dwSystemFlags.load(), kSystemFlagFullScreen);
        ReleaseD3D();
        EXPECT_FALSE(host.presenter.IsFullscreen()) << "the desktop's mode is back";
    }
}

// When no mode can be had, the set-up still succeeds but clears the full-screen flag and builds
// the window set-up: an 800-wide back buffer and a clipper.
TEST(D3DSetUp, FullScreenThatCannotBeHadLeavesTheGameInAWindow) {
    struct Case {
        uint32_t option;
        std::vector<platform::ScreenMode> modes;
    } cases[] = {
        {0, {{640, 480, 32, 60}}},  // no 800 x 600
        {1, {{640, 480, 32, 60}}},  // nothing large enough: no mode of size zero is set
        {3, {{800, 600, 32, 60}}},  // no such option
    };
    for (const Case& c : cases) {
        D3DRendererHost host;
        host.presenter.SetModes(c.modes);
        host.presenter.SetDesktopMode({640, 480, 32, 60});
        g_dwDisplayOption.store(c.option);
        g_dwSystemFlags.store(kSystemFlagFullScreen);
        ASSERT_EQ(InitD3D(1), kD3DReady) << c.option;
        EXPECT_EQ(g_dwSystemFlags.load() & kSystemFlagFullScreen, 0u) << c.option;
        EXPECT_FALSE(host.presenter.IsFullscreen());
        EXPECT_EQ(g_pBackBuffer->Width(), 800u);
        EXPECT_NE(g_pClipper, nullptr);
    }
}

// Here the fifth surface creation is the scale texture. Losing it turns the display option to 0,
// yet InitD3D still succeeds.
TEST(D3DSetUp, AScaleTextureThatCannotBeMadeTurnsTheDisplayOptionToZero) {
    D3DRendererHost host;
    g_dwDisplayOption.store(2);
    g_dwSystemFlags.store(kSystemFlagFullScreen);
    // Full screen makes the flip chain, the z-buffer, the staging surface, the test texture
    // and then the scale texture.
    host.Faults().failCreateSurfaceAt = 5;
    ASSERT_EQ(InitD3D(1), kD3DReady);
    EXPECT_EQ(g_pScaleTexture, nullptr);
    EXPECT_EQ(g_dwDisplayOption.load(), 0u);
    EXPECT_EQ(g_dwDisplayWidth, 1920u) << "the mode set stays; the picture sits in its corner";
}

}  // namespace

namespace {

// With kGraphicsOptionHostDisplayMode, the platform display modes, not DirectDraw, test and apply
// 800 x 600, and the stored option is forced to 0 with no scale texture. If the apply is refused,
// the game falls back to a window. Either way the log ends with "restore" and g_pDisplayMode is
// null.
TEST(D3DSetUp, OptionBit3TakesFullScreenAt800x600ThroughTheHost) {
    for (bool refused : {false, true}) {
        D3DRendererHost host;
        platform::FakeDisplayModes modes;
        modes.apply_fails = refused;
        platform::SetDisplayModesForTesting(&modes);
        g_dwGraphicsOptions = kGraphicsOptionHostDisplayMode;
        g_dwDisplayOption.store(2);
        g_dwSystemFlags.store(kSystemFlagFullScreen);
        ASSERT_EQ(InitD3D(1), kD3DReady) << refused;
        EXPECT_FALSE(host.presenter.IsFullscreen()) << "DirectDraw sets no mode";
        if (!refused) {
            EXPECT_EQ(g_dwDisplayOption.load(), 0u) << "whatever option was saved";
            EXPECT_EQ(g_dwDisplayWidth, 800u);
            EXPECT_EQ(g_pScaleTexture, nullptr);
            EXPECT_EQ(g_pBackBuffer->Caps() & d3d::kCapsBackBuffer, d3d::kCapsBackBuffer);
            EXPECT_EQ(modes.log, (std::vector<std::string>{"test 800x600", "apply 800x600"}));
            ReleaseD3D();
        } else {
            EXPECT_EQ(g_dwSystemFlags.load() & kSystemFlagFullScreen, 0u);
            EXPECT_NE(g_pClipper, nullptr);
        }
        EXPECT_EQ(modes.log.back(), "restore") << refused;
        EXPECT_EQ(g_pDisplayMode, nullptr);
        // modes lives only in this iteration, so it is uninstalled before it goes out of scope.
        platform::SetDisplayModesForTesting(nullptr);
    }
}

}  // namespace
