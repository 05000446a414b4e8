// Device loss: lost surfaces, restore, surfaces outliving their DirectDraw object, and
// references that keep objects alive.
#include <gtest/gtest.h>

#include <cstring>

#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;
using testsupport::QuadStrip;

// Creates a 4 by 4 surface with the given caps through the given DirectDraw object and returns it,
// recording a test failure, without stopping, when creation does not answer Ok. The caps pick the
// memory the surface lives in, which decides whether it is lost with video memory. The caller
// holds the returned reference and releases it at the end of each test; if creation fails, the
// result is whatever the call left in the pointer, null to begin with.
Surface* MakeTexture(DirectDraw* dd, uint32_t caps) {
    SurfaceDesc desc;
    desc.caps = caps;
    desc.width = 4;
    desc.height = 4;
    Surface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(desc, &s), Result::Ok);
    return s;
}

TEST(Loss, VideoMemorySurfacesAreLostUntilRestoredAndTheOthersSurvive) {
    D3DHarness h(4, 4);
    Surface* video = MakeTexture(h.dd, kCapsTexture | kCapsVideoMemory);
    Surface* managed = MakeTexture(h.dd, kCapsTexture | kCapsTextureManage);
    Surface* system = MakeTexture(h.dd, kCapsTexture | kCapsSystemMemory);
    // The fill gives the video surface known contents before the loss, so the check after restore
    // shows they were not kept.
    video->ColorFill(nullptr, 0x01020304u, 0);

    // Every surface made with video memory, the harness's render target included, is lost at once;
    // managed and system memory ones are not.
    LoseAllVideoMemorySurfaces();
    EXPECT_EQ(video->IsLost(), Result::SurfaceLost);
    EXPECT_EQ(h.target->IsLost(), Result::SurfaceLost);
    EXPECT_EQ(managed->IsLost(), Result::Ok);
    EXPECT_EQ(system->IsLost(), Result::Ok);

    // Nothing works on a lost surface, and nothing is written.
    LockedRect lr;
    EXPECT_EQ(video->Lock(&lr), Result::SurfaceLost);
    EXPECT_EQ(video->Blt(nullptr, system, nullptr, kWait), Result::SurfaceLost);
    // A blit is refused when either end is lost, not only its destination.
    EXPECT_EQ(system->Blt(nullptr, video, nullptr, kWait), Result::SurfaceLost);
    EXPECT_EQ(video->BltFast(0, 0, system, nullptr, kWait), Result::SurfaceLost);
    EXPECT_EQ(video->ColorFill(nullptr, 0, 0), Result::SurfaceLost);
    EXPECT_EQ(h.device->Clear(kClearTarget, 0xFFFFFFFFu, 1.0f), Result::SurfaceLost);
    EXPECT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 4, 4)), Result::SurfaceLost);
    EXPECT_EQ(h.Pixel(0, 0), 0u);

    // A restore that fails leaves it lost; one that works gives undefined contents.
    CurrentFaultPlan().failRestore = true;
    EXPECT_NE(video->Restore(), Result::Ok);
    EXPECT_EQ(video->IsLost(), Result::SurfaceLost);
    CurrentFaultPlan().failRestore = false;
    ASSERT_EQ(video->Restore(), Result::Ok);
    EXPECT_EQ(video->IsLost(), Result::Ok);
    ASSERT_EQ(video->Lock(&lr), Result::Ok);
    // Only the first four bytes are read; a restored surface must start with the pattern, not the
    // colour filled before the loss.
    uint32_t first;
    std::memcpy(&first, lr.bits, 4);
    EXPECT_EQ(first, Surface::kRestoredPattern);
    video->Unlock();
    // The render target was lost too and must be restored on its own before drawing works again.
    ASSERT_EQ(h.target->Restore(), Result::Ok);
    EXPECT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 4, 4)), Result::Ok);

    video->Release();
    managed->Release();
    system->Release();
}

TEST(Loss, DrawingWithALostTextureDrawsNothing) {
    D3DHarness h(4, 4);
    Surface* texture = MakeTexture(h.dd, kCapsTexture | kCapsVideoMemory);
    h.device->SetTexture(0, texture);
    // Only the texture is lost here; the render target stays usable, so the failed draw comes from
    // the bound texture alone.
    texture->LoseForTesting();
    h.FillTarget(0);
    EXPECT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 4, 4)), Result::SurfaceLost);
    EXPECT_EQ(h.Pixel(1, 1), 0u);
    // Unbinding first lets the release below drop the last reference.
    h.device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(Loss, ChangingTheDisplayModeLosesVideoMemory) {
    D3DHarness h(4, 4);
    Surface* managed = MakeTexture(h.dd, kCapsTexture | kCapsTextureManage);
    // The display mode is changed only after taking exclusive full-screen cooperation.
    h.dd->SetCooperativeLevel(DisplayCoop::FullscreenExclusive);
    ASSERT_EQ(h.dd->SetDisplayMode(800, 600, 32), Result::Ok);
    EXPECT_EQ(h.target->IsLost(), Result::SurfaceLost);
    EXPECT_EQ(managed->IsLost(), Result::Ok);
    managed->Release();
}

TEST(Loss, SurfacesOutlivingTheirDirectDrawObjectAreLostForGood) {
    size_t before = LiveObjectCount();
    DirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDraw::Create(&dd), Result::Ok);
    Surface* texture = MakeTexture(dd, kCapsTexture | kCapsTextureManage);
    Direct3D* d3d = nullptr;
    ASSERT_EQ(dd->GetDirect3D(&d3d), Result::Ok);
    // Releasing the DirectDraw object while a surface and the Direct3D object still hold on leaves
    // both unable to restore or make devices.
    dd->Release();
    EXPECT_EQ(texture->IsLost(), Result::SurfaceLost);
    EXPECT_EQ(texture->Restore(), Result::NoDirectDraw);
    Device* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(DeviceType::Rgb, texture, &device), Result::NoDirectDraw);
    texture->Release();
    d3d->Release();
    // Releasing the last two references must free everything made here, so the count returns to
    // where it began.
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(Loss, BoundTexturesAndRenderTargetsStayAliveUntilTheDeviceLetsGo) {
    D3DHarness h(4, 4);
    size_t before = LiveObjectCount();
    Surface* texture = MakeTexture(h.dd, kCapsTexture | kCapsSystemMemory);
    texture->ColorFill(nullptr, 0xFF336699u, 0);
    h.device->SetTexture(0, texture);
    EXPECT_EQ(texture->Release(), 1u);  // the device still holds it
    h.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    ASSERT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 4, 4)), Result::Ok);
    EXPECT_EQ(h.Pixel(2, 2), 0xFF336699u);
    // The released texture is still counted as live because the device's binding keeps it.
    EXPECT_EQ(LiveObjectCount(), before + 1);
    h.device->SetTexture(0, nullptr);
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(Loss, FlipChainIsReleasedWithItsPrimaryAndLostWithIt) {
    D3DHarness h;
    size_t before = LiveObjectCount();
    h.dd->SetCooperativeLevel(DisplayCoop::FullscreenExclusive);
    h.dd->SetDisplayMode(800, 600, 32);
    SurfaceDesc desc;
    desc.caps = kCapsPrimary | kCapsFlip | kCapsComplex | kCaps3DDevice;
    desc.backBufferCount = 1;
    Surface* primary = nullptr;
    ASSERT_EQ(h.dd->CreateSurface(desc, &primary), Result::Ok);
    Surface* back = nullptr;
    // The back buffer comes with its own reference, released below along with the primary's.
    primary->GetAttachedSurface(kCapsBackBuffer, &back);
    LoseAllVideoMemorySurfaces();
    EXPECT_EQ(primary->Flip(kWait), Result::SurfaceLost);
    ASSERT_EQ(primary->Restore(), Result::Ok);
    // Restoring the primary restores the attached back buffer with it.
    EXPECT_EQ(back->IsLost(), Result::Ok);
    back->Release();
    primary->Release();
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(Loss, FaultPlanFailsTheChosenCreations) {
    D3DHarness h;
    // The second creation is the one that fails: a succeeds, b fails, and c after it succeeds
    // again.
    SetFaultPlan(FaultPlan{.failCreateSurfaceAt = 2});
    Surface* a = MakeTexture(h.dd, kCapsTexture | kCapsSystemMemory);
    SurfaceDesc desc;
    desc.caps = kCapsTexture;
    desc.width = desc.height = 4;
    Surface* b = nullptr;
    // With no memory caps the texture asks for video memory, so this failure reads as out of video
    // memory.
    EXPECT_EQ(h.dd->CreateSurface(desc, &b), Result::OutOfVideoMemory);
    Surface* c = MakeTexture(h.dd, kCapsTexture | kCapsSystemMemory);

    // Only creations wanting video memory fail now; asking for system memory gets round it.
    SetFaultPlan(FaultPlan{.failVideoMemory = true});
    EXPECT_EQ(h.dd->CreateSurface(desc, &b), Result::OutOfVideoMemory);
    desc.caps = kCapsTexture | kCapsSystemMemory;
    EXPECT_EQ(h.dd->CreateSurface(desc, &b), Result::Ok);

    SetFaultPlan(FaultPlan{.failGetDirect3D = true});
    Direct3D* d3d = nullptr;
    EXPECT_NE(h.dd->GetDirect3D(&d3d), Result::Ok);
    // A failed call leaves the out pointer null.
    EXPECT_EQ(d3d, nullptr);
    a->Release();
    b->Release();
    c->Release();
}

}  // namespace
