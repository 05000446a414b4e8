// Device creation, capabilities, scenes and the refusal of bad draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;
using testsupport::QuadStrip;
using testsupport::StageGroup;
using testsupport::Vertex;

// The configuration enables only Mmx and Rgb, so TnLHal and Hal are refused, and the caps of the
// Mmx device report the configured texture height.
TEST(Device, TypesFormatsAndCapsFollowTheConfiguration) {
    D3DHarness h;
    DeviceConfig config;
    config.deviceTypes = {DeviceType::Mmx, DeviceType::Rgb};
    config.zBufferDeviceTypes = {DeviceType::Rgb};
    config.maxTextureWidth = 2048;
    config.maxTextureHeight = 512;
    SetDeviceConfig(config);

    Device* device = nullptr;
    EXPECT_EQ(h.d3d->CreateDevice(DeviceType::TnLHal, h.target, &device), Result::Unsupported);
    EXPECT_EQ(h.d3d->CreateDevice(DeviceType::Hal, h.target, &device), Result::Unsupported);
    ASSERT_EQ(h.d3d->CreateDevice(DeviceType::Mmx, h.target, &device), Result::Ok);
    DeviceCaps caps;
    device->GetCaps(&caps);
    EXPECT_EQ(caps.type, DeviceType::Mmx);
    EXPECT_FALSE(caps.hardware);
    EXPECT_TRUE(caps.render32);
    EXPECT_FALSE(caps.antialiasSortIndependent);
    EXPECT_EQ(caps.maxTextureHeight, 512u);
    device->Release();

    std::vector<PixelFormat> z;
    auto collect = [&](const PixelFormat& f) {
        z.push_back(f);
        return true;
    };
    // Hal is not in zBufferDeviceTypes, so nothing reaches collect. For Rgb both formats come
    // back, Z24S8 first, then Z16.
    h.d3d->EnumZBufferFormats(DeviceType::Hal, collect);
    EXPECT_TRUE(z.empty());
    h.d3d->EnumZBufferFormats(DeviceType::Rgb, collect);
    EXPECT_EQ(z, (std::vector<PixelFormat>{kFormatZ24S8, kFormatZ16}));

    std::vector<PixelFormat> textures;
    h.device->EnumTextureFormats([&](const PixelFormat& f) {
        textures.push_back(f);
        return true;
    });
    EXPECT_EQ(textures.back(), kFormatArgb32);
}

// Three targets are refused: a surface without kCaps3DDevice, a 3D surface in 24-bit format, and
// null.
TEST(Device, OnlyThirtyTwoBitThreeDimensionalSurfacesCanBeRenderedInto) {
    D3DHarness h;
    SurfaceDesc desc;
    desc.caps = kCapsOffscreenPlain;  // no 3D capability
    desc.width = desc.height = 8;
    Surface* plain = nullptr;
    ASSERT_EQ(h.dd->CreateSurface(desc, &plain), Result::Ok);
    Device* device = nullptr;
    EXPECT_EQ(h.d3d->CreateDevice(DeviceType::Rgb, plain, &device), Result::InvalidParams);
    desc.caps = kCapsOffscreenPlain | kCaps3DDevice;
    desc.hasFormat = true;
    desc.format = kFormatRgb24;
    Surface* rgb = nullptr;
    ASSERT_EQ(h.dd->CreateSurface(desc, &rgb), Result::Ok);
    EXPECT_EQ(h.d3d->CreateDevice(DeviceType::Rgb, rgb, &device), Result::InvalidParams);
    EXPECT_EQ(h.d3d->CreateDevice(DeviceType::Rgb, nullptr, &device), Result::InvalidParams);
    // A surface created without texture capability is refused as a texture.
    EXPECT_EQ(h.device->SetTexture(0, plain), Result::InvalidParams);  // not a texture
    plain->Release();
    rgb->Release();
}

// A draw outside a scene is refused and leaves pixel (1,1) at 0. EndScene without BeginScene is
// refused, and so is a second BeginScene inside an open scene.
TEST(Device, ScenesMustPairAndDrawingNeedsOne) {
    D3DHarness h(4, 4);
    h.FillTarget(0);
    auto quad = QuadStrip(0, 0, 4, 4);
    const uint16_t idx[] = {0, 1, 2, 3};
    EXPECT_EQ(h.device->DrawIndexedPrimitive(PrimitiveType::TriangleStrip, kFvfTLVertex,
                                             quad.data(), 4, idx, 4, 0),
              Result::NotInScene);
    EXPECT_EQ(h.Pixel(1, 1), 0u);
    EXPECT_EQ(h.device->EndScene(), Result::NotInScene);
    ASSERT_EQ(h.device->BeginScene(), Result::Ok);
    EXPECT_EQ(h.device->BeginScene(), Result::NotInScene);
    EXPECT_EQ(h.device->EndScene(), Result::Ok);
}

// Each case must be refused as a whole before anything is drawn. In the first case the first
// triangle (0,1,2) is valid, yet the check on index 4 keeps it off the target too. A single index
// cannot form a LineList line.
TEST(Device, BadDrawsAreRefusedWholeAndDrawNothing) {
    auto quad = QuadStrip(0, 0, 4, 4);
    struct Case {
        const char* what;
        PrimitiveType type;
        uint32_t fvf;
        uint32_t vertexCount;
        std::vector<uint16_t> indices;
    };
    const Case cases[] = {
        {"index past the vertices", PrimitiveType::TriangleStrip, kFvfTLVertex, 4, {0, 1, 2, 4}},
        {"index far past", PrimitiveType::TriangleList, kFvfTLVertex, 4, {0, 1, 2, 2, 1, 65535}},
        {"another vertex format", PrimitiveType::TriangleStrip, 0x144, 4, {0, 1, 2, 3}},
        {"too few indices", PrimitiveType::TriangleStrip, kFvfTLVertex, 4, {0, 1}},
        {"half a line", PrimitiveType::LineList, kFvfTLVertex, 4, {0}},
    };
    for (const Case& c : cases) {
        D3DHarness h(4, 4);
        h.FillTarget(0);
        h.device->BeginScene();
        EXPECT_EQ(h.device->DrawIndexedPrimitive(c.type, c.fvf, quad.data(), c.vertexCount,
                                                 c.indices.data(),
                                                 static_cast<uint32_t>(c.indices.size()), 0),
                  Result::InvalidParams)
            << c.what;
        h.device->EndScene();
        // 16 is all pixels of the 4x4 target.
        EXPECT_EQ(h.Pixels(), std::vector<uint32_t>(16, 0)) << c.what;
    }
}

// Unlike the indexed refusals above, only the bad primitive is skipped: Draw still reports
// InvalidParams, but the good primitive after it lands. 1e30 counts as bad, while the next test
// shows that 500000 is accepted.
TEST(Device, PrimitivesWithNonFiniteOrHugeValuesAreSkippedAndReported) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float x, y, u;
    };
    const Case cases[] = {
        {"NaN x", nan, 0, 0}, {"infinite y", 0, inf, 0}, {"minus infinite x", -inf, 0, 0},
        {"NaN u", 0, 0, nan}, {"huge x", 1e30f, 0, 0},
    };
    for (const Case& c : cases) {
        for (PrimitiveType type : {PrimitiveType::TriangleList, PrimitiveType::LineList}) {
            D3DHarness h(8, 8);
            h.FillTarget(0);
            h.UseGroup(StageGroup::Diffuse);
            h.UseBlend(BlendFactor::One, BlendFactor::Zero);
            std::vector<testsupport::d3d::TLVertex> v;
            if (type == PrimitiveType::TriangleList) {
                // The bad triangle first, then a good one over the bottom-right corner.
                v = {Vertex(c.x, c.y, 0xFFFFFFFFu, c.u),
                     Vertex(8, 0),
                     Vertex(0, 8),
                     Vertex(8, 4),
                     Vertex(8, 8),
                     Vertex(4, 8)};
            } else {
                // A LineList of four vertices is two lines, a bad one towards (8,1) and a good one
                // at y 6.5. That good line is expected to light row 7, which holds pixel (7,7).
                v = {Vertex(c.x, c.y, 0xFFFFFFFFu, c.u), Vertex(8, 1), Vertex(0, 6.5f),
                     Vertex(8, 6.5f)};
            }
            EXPECT_EQ(h.Draw(type, v), Result::InvalidParams) << c.what;
            EXPECT_EQ(h.Pixel(1, 0), 0u) << c.what;  // the bad one drew nothing
            EXPECT_EQ(h.Pixel(1, 1), 0u) << c.what;
            // The good triangle (8,4), (8,8), (4,8) covers pixel centre (7.5,7.5), because 7.5 +
            // 7.5 lies beyond the edge x + y = 12.
            EXPECT_EQ(h.Pixel(7, 7), 0xFFFFFFFFu) << c.what;  // the good one was drawn
        }
    }
}

// The triangle reaches far past all four sides yet is finite. Clipping must still fill all 64
// pixels, and One/Zero writes the white source as it is.
TEST(Device, LargeButFiniteGeometryIsClippedToTheTarget) {
    D3DHarness h(8, 8);
    h.FillTarget(0);
    h.UseGroup(StageGroup::Diffuse);
    h.UseBlend(BlendFactor::One, BlendFactor::Zero);
    ASSERT_EQ(h.Draw(PrimitiveType::TriangleList,
                     {Vertex(-500000, -500000), Vertex(500000, -400000), Vertex(0, 600000)}),
              Result::Ok);
    EXPECT_EQ(h.Pixels(), std::vector<uint32_t>(64, 0xFFFFFFFFu));
}

// Exactly four entries are expected, one for each call in the order made. Each holds a kind, the
// state or primitive number, and a value. The null texture is logged as stage 0 with value 0, and
// the draw with its vertex count of 4.
TEST(Device, CallLogRecordsStateChangesAndDraws) {
    D3DHarness h(2, 2);
    std::vector<DeviceCall> log;
    h.device->SetCallLogForTesting(&log);
    h.device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(BlendFactor::One));
    h.device->SetTextureStageState(0, StageState::MagFilter, 1);
    h.device->SetTexture(0, nullptr);
    h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 2, 2));
    using K = DeviceCall::Kind;
    EXPECT_EQ(log, (std::vector<DeviceCall>{
                       {K::RenderState, static_cast<uint32_t>(RenderState::SrcBlend), 1},
                       {K::StageState, static_cast<uint32_t>(StageState::MagFilter), 1},
                       {K::SetTexture, 0, 0},
                       {K::Draw, static_cast<uint32_t>(PrimitiveType::TriangleStrip), 4}}));
}

}  // namespace
