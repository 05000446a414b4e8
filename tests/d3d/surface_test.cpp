// Surfaces: creation, lock, copies and fills, clear, the primary and the flip chain.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;

// Creates a surface of the given size, format and caps; a failed creation is recorded by EXPECT_EQ
// without ending the test, and whatever CreateSurface left in the out pointer is returned.
Surface* MakeSurface(DirectDraw* dd, uint32_t w, uint32_t h, PixelFormat format = kFormatArgb32,
                     uint32_t caps = kCapsOffscreenPlain | kCapsSystemMemory) {
    SurfaceDesc desc;
    desc.caps = caps;
    desc.width = w;
    desc.height = h;
    desc.hasFormat = true;
    desc.format = format;
    Surface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(desc, &s), Result::Ok);
    return s;
}

// Copies one pixel's bytes, found at y x pitch plus x times bytes per pixel, into the start of a
// zeroed word, so 16- and 24-bit pixels read with their upper bytes zero; the expected values
// assume a little-endian host.
uint32_t Read(Surface* s, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, s->Bits() + y * s->Pitch() + x * (s->Format().bitCount / 8),
                s->Format().bitCount / 8);
    return v;
}

void FillNumbered(Surface* s) {
    for (uint32_t y = 0; y < s->Height(); ++y) {
        for (uint32_t x = 0; x < s->Width(); ++x) {
            // Every pixel gets a distinct non-zero value, e.g. (3, 2) gives 0x80000203; the fixed
            // 4-byte write assumes a 32-bit format.
            uint32_t v = 0x80000000u | (y << 8) | x;
            std::memcpy(s->Bits() + y * s->Pitch() + x * 4, &v, 4);
        }
    }
}

TEST(Surface, BltCopiesEqualRectanglesAndRefusesEverythingElse) {
    D3DHarness h;
    Surface* src = MakeSurface(h.dd, 8, 8);
    Surface* dst = MakeSurface(h.dd, 8, 8);
    FillNumbered(src);
    // Rects are left, top, right, bottom with right and bottom excluded, so both are 3 x 3 and
    // destination (x, y) takes source (x - 3, y + 2); the rest stays at the zero of a new surface.
    Rect from{1, 2, 4, 5}, to{4, 0, 7, 3};
    ASSERT_EQ(dst->Blt(&to, src, &from, kWait), Result::Ok);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 4 && x < 7 && y < 3;
            ASSERT_EQ(Read(dst, x, y), inside ? Read(src, x - 3, y + 2) : 0u) << x << "," << y;
        }
    }
    std::vector<uint8_t> before(dst->Bits(), dst->Bits() + 8 * 8 * 4);
    const Rect stretched{0, 0, 4, 4}, outside{6, 6, 9, 9}, empty{2, 2, 2, 5}, negative{-1, 0, 2, 3};
    // Refused: differing sizes (no stretching), a rectangle reaching past 8 on either side, zero
    // width, a negative left, a BltFast at 6, 6 whose 3 x 3 copy would end at 9, and a position
    // whose right edge overflows int32.
    EXPECT_EQ(dst->Blt(&stretched, src, &from, 0), Result::InvalidRect);
    EXPECT_EQ(dst->Blt(&outside, src, &from, 0), Result::InvalidRect);
    EXPECT_EQ(dst->Blt(&to, src, &outside, 0), Result::InvalidRect);
    EXPECT_EQ(dst->Blt(&empty, src, &empty, 0), Result::InvalidRect);
    EXPECT_EQ(dst->Blt(&negative, src, &from, 0), Result::InvalidRect);
    EXPECT_EQ(dst->BltFast(6, 6, src, &from, 0), Result::InvalidRect);
    EXPECT_EQ(dst->BltFast(INT32_MAX, 0, src, &from, 0), Result::InvalidRect);
    // Null rects mean the whole surface, but a null source surface is a parameter error.
    EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, 0), Result::InvalidParams);
    const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const Rect farRight{INT32_MAX - 3, 0, INT32_MAX, 3};
    // Rectangles whose extent does not fit in int32 are refused by Blt, ColorFill and BltFast
    // alike, and none of the refusals above wrote anything.
    EXPECT_EQ(dst->Blt(&huge, src, &huge, 0), Result::InvalidRect);
    EXPECT_EQ(dst->Blt(&farRight, src, &from, 0), Result::InvalidRect);
    EXPECT_EQ(dst->ColorFill(&huge, 0, 0), Result::InvalidRect);
    EXPECT_EQ(dst->BltFast(0, 0, src, &huge, 0), Result::InvalidRect);
    EXPECT_EQ(std::vector<uint8_t>(dst->Bits(), dst->Bits() + 8 * 8 * 4), before);

    // BltFast puts the source's top left at (0, 5): destination (2, 7) takes source (2 + 1, 7 - 5
    // + 2) = (3, 4).
    ASSERT_EQ(dst->BltFast(0, 5, src, &from, kWait), Result::Ok);
    EXPECT_EQ(Read(dst, 2, 7), Read(src, 3, 4));
    src->Release();
    dst->Release();
}

TEST(Surface, OverlappingCopyWithinOneSurfaceMovesThePictureIntact) {
    D3DHarness h;
    Surface* s = MakeSurface(h.dd, 8, 8);
    FillNumbered(s);
    Surface* copy = MakeSurface(h.dd, 8, 8);
    // Null rects copy the whole surface, keeping the original picture to compare with after the
    // move.
    copy->Blt(nullptr, s, nullptr, 0);
    Rect from{0, 0, 6, 6}, to{2, 2, 8, 8};
    // Source and destination overlap in a 4 x 4 block; a copy running forward from the top would
    // overwrite source rows before reading them, which the check against the saved copy would
    // catch.
    ASSERT_EQ(s->Blt(&to, s, &from, 0), Result::Ok);
    for (int y = 2; y < 8; ++y) {
        for (int x = 2; x < 8; ++x) ASSERT_EQ(Read(s, x, y), Read(copy, x - 2, y - 2));
    }
    s->Release();
    copy->Release();
}

TEST(Surface, TwentyFourBitSourceCopiesWithOpaqueAlpha) {
    D3DHarness h;
    Surface* rgb = MakeSurface(h.dd, 2, 1, kFormatRgb24);
    const uint8_t bytes[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::memcpy(rgb->Bits(), bytes, 6);
    Surface* argb = MakeSurface(h.dd, 2, 1);
    ASSERT_EQ(argb->Blt(nullptr, rgb, nullptr, 0), Result::Ok);
    // Bytes 10 20 30 become 0xFF302010: the three bytes are taken in memory order as the low bytes
    // and alpha is set to 0xFF.
    EXPECT_EQ(Read(argb, 0, 0), 0xFF302010u);
    EXPECT_EQ(Read(argb, 1, 0), 0xFF605040u);
    Surface* z = MakeSurface(h.dd, 2, 1, kFormatZ16, kCapsZBuffer | kCapsSystemMemory);
    EXPECT_EQ(argb->Blt(nullptr, z, nullptr, 0), Result::Unsupported);
    rgb->Release();
    argb->Release();
    z->Release();
}

TEST(Surface, ColorFillWritesTheValueInTheSurfaceFormat) {
    D3DHarness h;
    Surface* s = MakeSurface(h.dd, 4, 4);
    // The fill covers x 1 and 2 on row 1 only, since right and bottom are excluded.
    Rect r{1, 1, 3, 2};
    ASSERT_EQ(s->ColorFill(&r, 0x12345678u, kWait), Result::Ok);
    EXPECT_EQ(Read(s, 1, 1), 0x12345678u);
    EXPECT_EQ(Read(s, 2, 1), 0x12345678u);
    EXPECT_EQ(Read(s, 3, 1), 0u);
    EXPECT_EQ(Read(s, 1, 2), 0u);
    Rect outside{3, 3, 5, 5};
    EXPECT_EQ(s->ColorFill(&outside, 1, 0), Result::InvalidRect);
    Surface* rgb = MakeSurface(h.dd, 2, 1, kFormatRgb24);
    // A 24-bit fill keeps the low three bytes of the value, so 0xAABBCCDD is stored as 0xBBCCDD.
    rgb->ColorFill(nullptr, 0xAABBCCDDu, 0);
    EXPECT_EQ(Read(rgb, 1, 0), 0xBBCCDDu);
    s->Release();
    rgb->Release();
}

TEST(Surface, LockGivesTheWholeSurfaceAndReportsBusyAsPlanned) {
    D3DHarness h;
    Surface* s = MakeSurface(h.dd, 5, 3);
    // The fault plan makes the next two Lock calls report StillDrawing before one succeeds.
    CurrentFaultPlan().lockBusyCount = 2;
    LockedRect lr;
    EXPECT_EQ(s->Lock(&lr), Result::StillDrawing);
    EXPECT_EQ(s->Lock(&lr), Result::StillDrawing);
    ASSERT_EQ(s->Lock(&lr), Result::Ok);
    EXPECT_EQ(lr.bits, s->Bits());
    // The pitch is 5 pixels x 4 bytes = 20, with no row padding.
    EXPECT_EQ(lr.pitch, 20);
    EXPECT_EQ(lr.width, 5u);
    EXPECT_EQ(lr.height, 3u);
    EXPECT_EQ(lr.format, kFormatArgb32);
    // A second Lock while locked is refused, and Unlock without a lock is a parameter error.
    EXPECT_EQ(s->Lock(&lr), Result::StillDrawing);  // already locked
    EXPECT_EQ(s->Unlock(), Result::Ok);
    EXPECT_EQ(s->Unlock(), Result::InvalidParams);
    s->Release();
}

TEST(Surface, StagingSurfaceUsesTheCallersMemory) {
    D3DHarness h;
    std::vector<uint32_t> memory(4 * 4, 0xFF00FF00u);
    SurfaceDesc desc;
    desc.caps = kCapsOffscreenPlain | kCapsSystemMemory;
    desc.width = 3;
    desc.height = 3;
    // 16 bytes is 4 pixels for a 3-pixel row, so each row of the caller's buffer carries one
    // unused pixel.
    desc.pitch = 16;
    desc.hasFormat = true;
    desc.format = kFormatArgb32;
    desc.clientMemory = memory.data();
    Surface* staging = nullptr;
    ASSERT_EQ(h.dd->CreateSurface(desc, &staging), Result::Ok);
    EXPECT_EQ(staging->Memory(), MemoryKind::Client);
    Surface* texture = MakeSurface(h.dd, 3, 3, kFormatArgb32, kCapsTexture | kCapsVideoMemory);
    // A null source rect copies the whole 3 x 3 staging area, read through its 16-byte pitch, into
    // the video-memory texture.
    ASSERT_EQ(texture->BltFast(0, 0, staging, nullptr, kWait), Result::Ok);
    EXPECT_EQ(Read(texture, 2, 2), 0xFF00FF00u);
    desc.pitch = 8;  // narrower than a row
    Surface* bad = nullptr;
    // Creation fails and leaves the out pointer null: 8 bytes hold only 2 of the 3 pixels.
    EXPECT_EQ(h.dd->CreateSurface(desc, &bad), Result::InvalidParams);
    EXPECT_EQ(bad, nullptr);
    staging->Release();
    texture->Release();
}

TEST(Surface, CreationRefusesHugeAndMissingSizes) {
    D3DHarness h;
    SurfaceDesc desc;
    desc.caps = kCapsOffscreenPlain;
    Surface* s = nullptr;
    // Zero sizes, an over-wide row and a 16384 x 16384 area are each refused, and the out pointer
    // stays null.
    const std::pair<uint32_t, uint32_t> sizes[] = {{0, 10}, {10, 0}, {100000, 1}, {16384, 16384}};
    for (auto [w, hgt] : sizes) {
        desc.width = w;
        desc.height = hgt;
        EXPECT_NE(h.dd->CreateSurface(desc, &s), Result::Ok) << w << "x" << hgt;
        EXPECT_EQ(s, nullptr);
    }
    desc.caps = kCapsTexture;
    desc.width = 4096;
    desc.height = 16;
    EXPECT_EQ(h.dd->CreateSurface(desc, &s), Result::InvalidParams);  // above the texture limit
}

TEST(Surface, ClearWritesAllFourBytesInsideTheViewportAndFillsTheZBuffer) {
    D3DHarness h(4, 4);
    h.FillTarget(0xFFFFFFFFu);
    Surface* z = MakeSurface(h.dd, 4, 4, kFormatZ16, kCapsZBuffer | kCapsVideoMemory);
    ASSERT_EQ(h.target->AddAttachedSurface(z), Result::Ok);
    // With x 1, y 1, width 2 and height 3 the viewport covers x 1 to 2 and y 1 to 3; pixels
    // outside keep the white fill.
    h.device->SetViewport(Viewport{1, 1, 2, 3, 0, 1});
    ASSERT_EQ(h.device->Clear(kClearTarget | kClearZBuffer, 0, 1.0f), Result::Ok);
    EXPECT_EQ(h.Pixel(1, 1), 0u);
    EXPECT_EQ(h.Pixel(2, 3), 0u);
    EXPECT_EQ(h.Pixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(h.Pixel(3, 3), 0xFFFFFFFFu);
    // Depth 1.0 clears the 16-bit buffer to 0xFFFF inside the viewport; outside it keeps the zero
    // it was created with.
    EXPECT_EQ(Read(z, 1, 1), 0xFFFFu);
    EXPECT_EQ(Read(z, 0, 0), 0u);
    EXPECT_EQ(h.device->Clear(0, 0, 1.0f), Result::InvalidParams);
    z->Release();
}

TEST(Surface, ClearFillsEveryRowOfTheViewportInTheZBufferOfEitherFormat) {
    struct Case {
        PixelFormat format;
        float z;
        uint32_t want;
    };
    // Depth is scaled to the buffer's range and rounded to nearest: 0.5 x 0xFFFF = 32767.5 gives
    // 0x8000, and 0.25 x 0xFFFFFF = 4194303.75 gives 0x400000, shifted above the stencil byte to
    // 0x40000000.
    const Case cases[] = {
        {kFormatZ16, 1.0f, 0xFFFFu},
        {kFormatZ16, 0.5f, 0x8000u},
        {kFormatZ24S8, 1.0f, 0xFFFFFF00u},  // depth above the 8-bit stencil
        {kFormatZ24S8, 0.25f, 0x40000000u},
    };
    for (const Case& c : cases) {
        D3DHarness h(8, 6);
        Surface* z = MakeSurface(h.dd, 8, 6, c.format, kCapsZBuffer | kCapsVideoMemory);
        ASSERT_EQ(h.target->AddAttachedSurface(z), Result::Ok);
        // The viewport spans x 2 to 6 and y 1 to 4 inside the 8 x 6 buffer, so edges on every side
        // are checked.
        h.device->SetViewport(Viewport{2, 1, 5, 4, 0, 1});
        ASSERT_EQ(h.device->Clear(kClearZBuffer, 0, c.z), Result::Ok);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x < 7 && y >= 1 && y < 5;
                EXPECT_EQ(Read(z, x, y), inside ? c.want : 0u)
                    << c.format.bitCount << " bits, z " << c.z << " at " << x << "," << y;
            }
        }
        z->Release();
    }
}

TEST(Surface, WindowPrimaryShowsWhatIsCopiedIntoItClippedToTheWindow) {
    D3DHarness h;
    // Under normal cooperation the primary is the window: with no size in the desc it takes the
    // presenter's 800 x 600.
    ASSERT_EQ(h.dd->SetCooperativeLevel(DisplayCoop::Normal), Result::Ok);
    SurfaceDesc desc;
    desc.caps = kCapsPrimary;
    Surface* primary = nullptr;
    ASSERT_EQ(h.dd->CreateSurface(desc, &primary), Result::Ok);
    EXPECT_EQ(primary->Width(), 800u);
    EXPECT_EQ(primary->Height(), 600u);
    Surface* second = nullptr;
    EXPECT_EQ(h.dd->CreateSurface(desc, &second), Result::InvalidParams);  // one primary
    Clipper* clipper = nullptr;
    ASSERT_EQ(h.dd->CreateClipper(&clipper), Result::Ok);
    clipper->SetWindow();
    primary->SetClipper(clipper);
    clipper->Release();

    Surface* back = MakeSurface(h.dd, 800, 600, kFormatArgb32, kCapsOffscreenPlain | kCaps3DDevice);
    back->ColorFill(nullptr, 0x11223344u, 0);
    // Each Blt into the window primary hands one whole frame to the presenter; the last pixel
    // shows the full 800 x 600 area arrived.
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, kWait), Result::Ok);
    ASSERT_EQ(h.presenter.FrameCount(), 1u);
    EXPECT_EQ(h.presenter.FrameWidth(), 800);
    EXPECT_EQ(h.presenter.LastFrame()[599 * 800 + 799], 0x11223344u);

    // A repaint rectangle reaching past the window is cut at its edge.
    Rect wild{INT32_MIN + 10, 0, INT32_MAX - 10, 600};  // refused before any clipping
    EXPECT_EQ(primary->Blt(&wild, back, &wild, kWait), Result::InvalidRect);
    Rect big{700, 500, 900, 700};
    back->ColorFill(nullptr, 0x55667788u, 0);
    // Rect 700..900 x 500..700 is cut to 700..800 x 500..600: pixel (799, 599) takes the new
    // colour while (799, 499), above it, keeps the first.
    ASSERT_EQ(primary->Blt(&big, back, &big, kWait), Result::Ok);
    auto frame = h.presenter.LastFrame();
    EXPECT_EQ(frame[599 * 800 + 799], 0x55667788u);
    EXPECT_EQ(frame[499 * 800 + 799], 0x11223344u);
    back->Release();
    primary->Release();
}

TEST(Surface, FullScreenFlipChainShowsTheBackBufferAtTheDisplaySize) {
    D3DHarness h;
    ASSERT_EQ(h.dd->SetCooperativeLevel(DisplayCoop::FullscreenExclusive), Result::Ok);
    ASSERT_EQ(h.dd->SetDisplayMode(1024, 768, 32), Result::Ok);
    EXPECT_TRUE(h.presenter.IsFullscreen());
    SurfaceDesc desc;
    desc.caps = kCapsPrimary | kCapsFlip | kCapsComplex | kCaps3DDevice;
    // The back buffer of the flip chain takes the current display size and the 32-bit ARGB format.
    desc.backBufferCount = 1;
    Surface* primary = nullptr;
    ASSERT_EQ(h.dd->CreateSurface(desc, &primary), Result::Ok);
    Surface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(kCapsBackBuffer, &back), Result::Ok);
    EXPECT_EQ(back->Width(), 1024u);
    EXPECT_EQ(back->Height(), 768u);
    EXPECT_EQ(back->Format(), kFormatArgb32);

    Device* device = nullptr;
    ASSERT_EQ(h.d3d->CreateDevice(DeviceType::TnLHal, back, &device), Result::Ok);
    device->Clear(kClearTarget, 0x00ABCDEFu, 1.0f);
    // Flip shows the back buffer's 1024 x 768 contents through the presenter, the clear colour
    // down to its last pixel.
    ASSERT_EQ(primary->Flip(kWait), Result::Ok);
    EXPECT_EQ(h.presenter.FrameWidth(), 1024);
    EXPECT_EQ(h.presenter.LastFrame()[767 * 1024 + 1023], 0x00ABCDEFu);

    device->Release();
    back->Release();
    primary->Release();
    // Restoring the display mode also takes the presenter out of full screen.
    ASSERT_EQ(h.dd->RestoreDisplayMode(), Result::Ok);
    EXPECT_FALSE(h.presenter.IsFullscreen());
}

TEST(Surface, DisplayModesComeFromThePresenter) {
    D3DHarness h;
    h.presenter.SetModes({{640, 480, 32, 60}, {1280, 1024, 32, 75}});
    std::vector<DisplayModeInfo> seen;
    // Modes arrive in the order the presenter holds them, for as long as the callback returns
    // true.
    h.dd->EnumDisplayModes([&](const DisplayModeInfo& m) {
        seen.push_back(m);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<DisplayModeInfo>{{640, 480, 32, 60}, {1280, 1024, 32, 75}}));
    seen.clear();
    h.dd->EnumDisplayModes([&](const DisplayModeInfo& m) {
        seen.push_back(m);
        return false;  // stop at the first
    });
    EXPECT_EQ(seen.size(), 1u);

    // Mode changes need exclusive cooperation; without it the result is Generic.
    EXPECT_EQ(h.dd->SetDisplayMode(1280, 1024, 32), Result::Generic);  // not exclusive
    h.dd->SetCooperativeLevel(DisplayCoop::FullscreenExclusive);
    // Only the 32-bit 1280 x 1024 mode is refused; the 24-bit request succeeds and the presenter
    // reports it with refresh 0.
    h.presenter.RefuseMode({1280, 1024, 32, 0});
    EXPECT_EQ(h.dd->SetDisplayMode(1280, 1024, 32), Result::Unsupported);
    EXPECT_EQ(h.dd->SetDisplayMode(1280, 1024, 24), Result::Ok);
    EXPECT_EQ(h.presenter.CurrentMode(), (platform::ScreenMode{1280, 1024, 24, 0}));
    EXPECT_EQ(h.dd->SetDisplayMode(1280, 1024, 16), Result::Unsupported);
}

}  // namespace
