// Textures, uploads through the staging surface and read-back, on a renderer set up on the
// device layer.
#include "graphics/d3d_textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/d3d_renderer.h"
#include "graphics/d3d_setup.h"
#include "support/d3d_renderer_host.h"

namespace {

using namespace engine;
namespace d3d = platform::d3d;
using testsupport::D3DRendererHost;

// Reads the 32-bit texel at (x, y) through the surface's pitch; the row offset is worked out in 64
// bits.
uint32_t Texel(d3d::Surface* s, uint32_t x, uint32_t y) {
    uint32_t v;
    std::memcpy(&v, s->Bits() + int64_t(y) * s->Pitch() + x * 4, 4);
    return v;
}

// A system-memory off-screen surface of any format, made through the renderer's DirectDraw object.
// A failed creation is reported and returns null.
d3d::Surface* MakeSurface(uint32_t w, uint32_t h, const d3d::PixelFormat& format) {
    d3d::SurfaceDesc desc;
    desc.caps = d3d::kCapsOffscreenPlain | d3d::kCapsSystemMemory;
    desc.width = w;
    desc.height = h;
    desc.hasFormat = true;
    desc.format = format;
    d3d::Surface* s = nullptr;
    EXPECT_EQ(g_pDirectDraw->CreateSurface(desc, &s), d3d::Result::Ok);
    return s;
}

// host_ is built before SetUp runs, so InitD3D brings the renderer up on that host's device layer
// in a window.
class D3DTextures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitD3D(0), kD3DReady); }
    D3DRendererHost host_;
};

// The texture is first filled with 0xFFFFFFFF. The blit path, reached directly or after a failed
// fast blit, changes only the block. The lock path, taken after both blits fail or chosen by
// option, clears the rest of the texture to 0 when the last argument is 1.
TEST_F(D3DTextures, AnUploadWritesExactlyItsBlockAndOnlyTheLockPathClears) {
    std::vector<uint32_t> source(200 * 60);
    for (size_t i = 0; i < source.size(); ++i) source[i] = 0x80000000u | uint32_t(i);
    struct Case {
        const char* name;
        uint32_t options;
        uint32_t failing_blt_fast, failing_blt;
        uint32_t rest;  // what the texture holds outside the block afterwards
    } cases[] = {
        {"blit", 0, 0, 0, 0xFFFFFFFFu},
        {"blit after a failed fast blit", 0, 1, 0, 0xFFFFFFFFu},
        {"lock after two failed blits", 0, 1, 1, 0},
        {"lock by option", kGraphicsOptionUploadByLock, 0, 0, 0},
    };
    for (const Case& c : cases) {
        d3d::Surface* texture = CreateTexture(256, 256);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(FillSurfaceByLock(texture, 0xFFFFFFFFu), 1u);
        g_dwGraphicsOptions = c.options;
        host_.Faults().failBltFastCount = c.failing_blt_fast;
        host_.Faults().failBltCount = c.failing_blt;
        // The 100 x 50 block at (20, 5) of a 200-pixel-wide source, to (128, 0), clearing.
        ASSERT_EQ(UploadToTexture(source.data(), texture, 128, 0, 100, 50, 20, 5, 200 * 4, 1), 1u)
            << c.name;
        for (uint32_t y = 0; y < 256; ++y) {
            for (uint32_t x = 0; x < 256; ++x) {
                const bool inside = x >= 128 && x < 228 && y < 50;
                // Texel (x, y) of the block comes from source row y + 5, column x - 128 + 20; so
                // (128, 0) holds source[5 * 200 + 20], that is source[1020].
                const uint32_t want = inside ? source[(y + 5) * 200 + (x - 128 + 20)] : c.rest;
                ASSERT_EQ(Texel(texture, x, y), want) << c.name << " at " << x << "," << y;
            }
        }
        texture->Release();
    }
}

// Uploads are refused before any copy: a width past the 256-pixel staging row, a zero width, a
// null texture, or a block at x = 250 with width 10 that would end at 260. The texture keeps its
// cleared 0.
TEST_F(D3DTextures, UploadsThatCannotFitOrReachAFailAndTouchNothing) {
    std::vector<uint32_t> source(300 * 300, 0xFF00FF00u);
    d3d::Surface* texture = CreateTexture(256, 256);
    // Larger than the staging surface: refused rather than run past its memory.
    EXPECT_EQ(UploadToTexture(source.data(), texture, 0, 0, 257, 1, 0, 0, 1200, 0), 0u);
    EXPECT_EQ(UploadToTexture(source.data(), texture, 0, 0, 0, 5, 0, 0, 1200, 0), 0u);
    EXPECT_EQ(UploadToTexture(source.data(), nullptr, 0, 0, 5, 5, 0, 0, 1200, 0), 0u);
    EXPECT_EQ(UploadByLock(source.data(), texture, 250, 0, 10, 1, 0, 0, 1200, 0), 0u);
    EXPECT_EQ(Texel(texture, 0, 0), 0u);
    // A lost texture fails at once, whichever path.
    texture->LoseForTesting();
    EXPECT_EQ(UploadToTexture(source.data(), texture, 0, 0, 4, 4, 0, 0, 1200, 0), 0u);
    g_dwGraphicsOptions = kGraphicsOptionUploadByLock;
    EXPECT_EQ(UploadToTexture(source.data(), texture, 0, 0, 4, 4, 0, 0, 1200, 0), 0u);
    // A lost texture is refused before any lock is tried, so neither path sleeps.
    EXPECT_EQ(host_.clock->TotalSleptMs(), 0u);
    texture->Release();
}

// 299 busy locks still succeed on the 300th try, after 299 waits of 10 ms; 300 busy locks fail and
// leave the earlier fill value in place.
TEST_F(D3DTextures, ALockIsTriedAgainEvery10MsForAbout3Seconds) {
    d3d::Surface* texture = CreateTexture(4, 4);
    host_.Faults().lockBusyCount = 299;
    EXPECT_EQ(FillSurfaceByLock(texture, 1), 1u);
    EXPECT_EQ(host_.clock->TotalSleptMs(), 2990u);
    host_.Faults().lockBusyCount = 300;
    EXPECT_EQ(FillSurfaceByLock(texture, 2), 0u);
    EXPECT_EQ(Texel(texture, 0, 0), 1u);
    texture->Release();
}

TEST_F(D3DTextures, ReadBackKeepsOrSetsAlphaByTheSurfaceAndTheCall) {
    // The 32-bit back buffer: alpha kept, or made opaque.
    ASSERT_EQ(FillSurfaceByLock(g_pBackBuffer, 0x12345678u), 1u);
    uint32_t kept[4] = {}, opaque[4] = {};
    // The last argument is the destination pitch in bytes: 8 for a 2-pixel row here, 3200 for 800
    // pixels below.
    EXPECT_EQ(ReadBackSurface(kept, g_pBackBuffer, 10, 10, 2, 2, 0, 0, 8), 1u);
    EXPECT_EQ(ReadBackSurfaceOpaque(opaque, g_pBackBuffer, 10, 10, 2, 2, 0, 0, 8), 1u);
    EXPECT_EQ(kept[3], 0x12345678u);
    EXPECT_EQ(opaque[3], 0xFF345678u);

    // A 24-bit 800 x 600 surface comes back with alpha 255, rows 3200 bytes apart.
    d3d::Surface* rgb = MakeSurface(800, 600, d3d::kFormatRgb24);
    for (uint32_t y = 0; y < 600; ++y) {
        for (uint32_t x = 0; x < 800; ++x) {
            uint8_t* p = rgb->Bits() + int64_t(y) * rgb->Pitch() + x * 3;
            // The bytes in memory are blue, green, red, so each pixel reads back as 0xFF, then x ^
            // y in red, y in green and x in blue.
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y);
        }
    }
    std::vector<uint32_t> frame(800 * 600);
    ASSERT_EQ(ReadBackSurface(frame.data(), rgb, 0, 0, 800, 600, 0, 0, 3200), 1u);
    for (uint32_t y = 0; y < 600; y += 7) {
        for (uint32_t x = 0; x < 800; x += 13) {
            uint32_t want = 0xFF000000u | (uint32_t(uint8_t(x ^ y)) << 16) |
                            (uint32_t(uint8_t(y)) << 8) | uint8_t(x);
            ASSERT_EQ(frame[y * 800 + x], want) << x << "," << y;
        }
    }
    // A depth that cannot be read is a failure, and the destination stays as it was.
    d3d::Surface* deep = MakeSurface(4, 4, d3d::kFormatRgb565);
    uint32_t untouched[1] = {0xDEADBEEFu};
    EXPECT_EQ(ReadBackSurface(untouched, deep, 0, 0, 1, 1, 0, 0, 4), 0u);
    EXPECT_EQ(untouched[0], 0xDEADBEEFu);
    EXPECT_EQ(ReadBackSurface(untouched, g_pBackBuffer, 799, 0, 2, 1, 0, 0, 8), 0u)
        << "a block reaching out of the surface";
    rgb->Release();
    deep->Release();
}

// On a hardware device CreateTexture asks for managed memory and, if that creation fails, makes
// the texture in system memory. A video texture is cleared to 0 but returns null, with no
// fallback, when video memory fails. Off-screen surfaces go to system memory.
TEST_F(D3DTextures, TexturesArePlacedByTheDeviceAndVideoTexturesNeverFallBack) {
    d3d::Surface* managed = CreateTexture(32, 32);
    EXPECT_EQ(managed->Memory(), d3d::MemoryKind::Managed) << "a hardware device";
    host_.Faults().failCreateSurfaceAt = 1;
    d3d::Surface* fallen = CreateTexture(32, 32);
    ASSERT_NE(fallen, nullptr);
    EXPECT_EQ(fallen->Memory(), d3d::MemoryKind::System);
    d3d::Surface* video = CreateVideoTexture(64, 64);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(Texel(video, 63, 63), 0u);
    host_.Faults().failVideoMemory = true;
    EXPECT_EQ(CreateVideoTexture(64, 64), nullptr);
    d3d::Surface* offscreen = CreateOffscreenSurface(8, 8);
    ASSERT_NE(offscreen, nullptr);
    EXPECT_EQ(offscreen->Memory(), d3d::MemoryKind::System);
    for (d3d::Surface* s : {managed, fallen, video, offscreen}) s->Release();
}

// The image cache's TextureDevice hands out textures that are the device-layer surfaces
// themselves, so the cast reaches the texels. The upload pitch of 256 bytes is 64 pixels of 4
// bytes, and a restore clears the lost state.
TEST_F(D3DTextures, TheImageCacheGetsItsTilesFromTheDevice) {
    TextureDevice& device = D3DTextureDevice();
    std::vector<uint32_t> pixels(64 * 64, 0xFF336699u);
    ImageTexture* tile = device.CreateTexture(64, 64);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(device.UploadToTexture(pixels.data(), tile, 0, 0, 64, 64, 0, 0, 256, true));
    auto* surface = reinterpret_cast<d3d::Surface*>(tile);
    EXPECT_EQ(Texel(surface, 63, 63), 0xFF336699u);
    EXPECT_FALSE(device.IsTextureLost(tile));
    surface->LoseForTesting();
    EXPECT_TRUE(device.IsTextureLost(tile));
    EXPECT_TRUE(device.RestoreTexture(tile));
    EXPECT_FALSE(device.IsTextureLost(tile));
    device.ReleaseTexture(tile);
}

}  // namespace
