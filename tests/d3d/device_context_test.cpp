// Drawing contexts: the surface's and the window's, and the copy between them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d/device_context.h"
#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;

// hasFormat is set only when a width is given, so a zero-size call such as the primary's carries
// no format of its own. EXPECT is used because gtest's ASSERT cannot return a value. s starts
// null, so a failed create that writes nothing returns null.
Surface* MakeSurface(DirectDraw* dd, uint32_t caps, uint32_t w = 0, uint32_t h = 0,
                     PixelFormat format = kFormatArgb32) {
    SurfaceDesc desc;
    desc.caps = caps;
    desc.width = w;
    desc.height = h;
    desc.hasFormat = w != 0;
    desc.format = format;
    Surface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(desc, &s), Result::Ok);
    return s;
}

// Each pixel gets 0x80000000 | y << 12 | x; pixel (3,2), for instance, gets 0x80002003. Only the
// first bitCount/8 bytes of v in memory are stored, so a 24-bit surface loses the 0x80 top byte.
// Rows are stepped by Pitch, not by width times bytes.
void FillNumbered(Surface* s) {
    uint32_t bytes = s->Format().bitCount / 8;
    for (uint32_t y = 0; y < s->Height(); ++y) {
        for (uint32_t x = 0; x < s->Width(); ++x) {
            uint32_t v = 0x80000000u | (y << 12) | x;
            std::memcpy(s->Bits() + y * s->Pitch() + x * bytes, &v, bytes);
        }
    }
}

// The back surface holds numbered pixels and the primary a flat colour. The copy keeps the same
// coordinates, so the window rectangle (100,50) to (130,70) must show those numbers. The border
// from (90,40) to (140,80) must keep the fill colour.
TEST(DeviceContext, ACopyFromASurfaceReachesExactlyItsRectangleOfTheWindow) {
    D3DHarness h;
    Surface* primary = MakeSurface(h.dd, kCapsPrimary);
    primary->ColorFill(nullptr, 0x11223344u, 0);
    Surface* back = MakeSurface(h.dd, kCapsOffscreenPlain | kCaps3DDevice, 800, 600);
    FillNumbered(back);
    // The window is drawn on while DirectDraw reports the primary lost.
    primary->LoseForTesting();

    DeviceContext* window = nullptr;
    DeviceContext* surface = nullptr;
    ASSERT_EQ(GetWindowDC(&window), Result::Ok);
    ASSERT_EQ(GetSurfaceDC(back, &surface), Result::Ok);
    LockedRect locked;
    // While the surface context is held, Lock answers StillDrawing; after ReleaseSurfaceDC the
    // same Lock succeeds.
    EXPECT_EQ(back->Lock(&locked), Result::StillDrawing) << "the context holds the lock";
    ASSERT_EQ(BitBlt(window, 100, 50, 30, 20, surface, 100, 50), Result::Ok);
    EXPECT_EQ(ReleaseSurfaceDC(back, surface), Result::Ok);
    uint32_t frames = h.presenter.FrameCount();
    // Releasing the window context presents exactly one frame, checked against the count taken
    // just before.
    EXPECT_EQ(ReleaseWindowDC(window), Result::Ok);
    EXPECT_EQ(h.presenter.FrameCount(), frames + 1);

    std::vector<uint32_t> shown = h.presenter.LastFrame();
    ASSERT_EQ(shown.size(), 800u * 600u);
    for (int y = 40; y < 80; ++y) {
        for (int x = 90; x < 140; ++x) {
            bool inside = x >= 100 && x < 130 && y >= 50 && y < 70;
            uint32_t want = inside ? 0x80000000u | (uint32_t(y) << 12) | uint32_t(x) : 0x11223344u;
            ASSERT_EQ(shown[y * 800 + x], want) << x << "," << y;
        }
    }
    EXPECT_EQ(back->Lock(&locked), Result::Ok);
    back->Unlock();
    back->Release();
    primary->Release();
}

// The source is 24-bit and the destination 32-bit. Trace: destination x -1..1 trims to 0..1 and y
// 2..6 to 2..3, moving the source start to (2,0). Destination (x,y) therefore reads source (x+2,
// y-2); (1,3), for example, reads (3,1).
TEST(DeviceContext, CopiesAreTrimmedToBothContextsAndTwentyFourBitPixelsComeOutOpaque) {
    D3DHarness h;
    Surface* from = MakeSurface(h.dd, kCapsOffscreenPlain | kCapsSystemMemory, 4, 4, kFormatRgb24);
    Surface* to = MakeSurface(h.dd, kCapsOffscreenPlain | kCapsSystemMemory, 4, 4);
    FillNumbered(from);
    DeviceContext *src = nullptr, *dst = nullptr;
    ASSERT_EQ(GetSurfaceDC(from, &src), Result::Ok);
    ASSERT_EQ(GetSurfaceDC(to, &dst), Result::Ok);
    // Destination (-1, 2) with a 3 x 5 block from (1, 0): only (0..1, 2..3) of it lands.
    ASSERT_EQ(BitBlt(dst, -1, 2, 3, 5, src, 1, 0), Result::Ok);
    EXPECT_EQ(BitBlt(dst, 10, 10, 2, 2, src, 0, 0), Result::Ok);  // wholly outside: nothing
    ReleaseSurfaceDC(from, src);
    ReleaseSurfaceDC(to, dst);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            uint32_t got;
            // The destination is ARGB32, so each pixel is read as 4 bytes at x*4 within a
            // Pitch-long row.
            std::memcpy(&got, to->Bits() + y * to->Pitch() + x * 4, 4);
            bool inside = x < 2 && y >= 2;
            // The 24-bit source keeps only the low bytes (y-2) << 12 | (x+2), and the copy sets
            // alpha to 0xFF. Destination (1,3) is thus expected to hold 0xFF001003.
            uint32_t want = inside ? 0xFF000000u | ((y - 2) << 12) | (x + 2) : 0u;
            EXPECT_EQ(got, want) << x << "," << y;
        }
    }
    from->Release();
    to->Release();
}

// A refused request must leave dc null; this is checked after the window and after the 565
// surface.
TEST(DeviceContext, ContextsAreRefusedWhereTheCallsWouldFail) {
    D3DHarness h;
    DeviceContext* dc = nullptr;
    EXPECT_NE(GetWindowDC(&dc), Result::Ok) << "no window to draw on without a primary";
    EXPECT_EQ(dc, nullptr);
    Surface* lost = MakeSurface(h.dd, kCapsOffscreenPlain, 4, 4);
    lost->LoseForTesting();
    EXPECT_EQ(GetSurfaceDC(lost, &dc), Result::SurfaceLost);
    Surface* deep = MakeSurface(h.dd, kCapsOffscreenPlain, 4, 4, kFormatRgb565);
    EXPECT_EQ(GetSurfaceDC(deep, &dc), Result::Unsupported);
    EXPECT_EQ(dc, nullptr);
    lost->Release();
    deep->Release();
    EXPECT_EQ(LiveObjectCount(), 4u) << "the harness's four objects and no context";
}

}  // namespace
