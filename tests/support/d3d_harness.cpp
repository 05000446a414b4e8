/*
 * Sets up a small Direct3D device stack on an off-screen ARGB target for rendering tests, with
 * helpers to make textures, set texture-stage and blend state, draw and read pixels back. The
 * constructor resets the device configuration and fault plan, attaches the presenter, then creates
 * the DirectDraw object, Direct3D interface, target surface and RGB device in that order; the
 * destructor releases them in reverse and restores the defaults. Each surface made through
 * MakeSurface is kept in surfaces_ and released with the harness. LevelsToTest lists the SIMD
 * paths the machine supports.
 */
#include "support/d3d_harness.h"

#include <cstring>
#include <numeric>
#include <stdexcept>

namespace testsupport {

std::vector<d3d::SimdLevel> LevelsToTest() {
    using d3d::SimdLevel;
    // Plain is always tested; each wider level is added only when SupportedSimdLevel compares at
    // least as high, which relies on the enum's ordering.
    std::vector<SimdLevel> levels{SimdLevel::Plain};
    for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (d3d::SupportedSimdLevel() >= level) levels.push_back(level);
    }
    return levels;
}

using namespace platform::d3d;

TLVertex Vertex(float x, float y, uint32_t diffuse, float u, float v) {
    return TLVertex{x, y, 0.0f, 1.0f, diffuse, 0, u, v};
}

std::vector<TLVertex> QuadStrip(float x0, float y0, float x1, float y1, uint32_t diffuse, float u0,
                                float v0, float u1, float v1) {
    // Top-left, top-right, bottom-left, bottom-right is the order a triangle strip needs to cover
    // the rectangle with triangles (0, 1, 2) and (1, 2, 3).
    return {Vertex(x0, y0, diffuse, u0, v0), Vertex(x1, y0, diffuse, u1, v0),
            Vertex(x0, y1, diffuse, u0, v1), Vertex(x1, y1, diffuse, u1, v1)};
}

D3DHarness::D3DHarness(uint32_t width, uint32_t height) {
    // Defaults go in before anything is created, so settings from an earlier test cannot affect
    // creation.
    SetDeviceConfig(DeviceConfig{});
    SetFaultPlan(FaultPlan{});
    SetPresenter(&presenter);
    // Any creation failure throws, so a constructed harness always holds dd, d3d, target and
    // device.
    if (DirectDraw::Create(&dd) != Result::Ok || dd->GetDirect3D(&d3d) != Result::Ok) {
        throw std::runtime_error("no DirectDraw object");
    }
    SurfaceDesc desc;
    desc.caps = kCapsOffscreenPlain | kCaps3DDevice;
    desc.width = width;
    desc.height = height;
    desc.hasFormat = true;
    desc.format = kFormatArgb32;
    if (dd->CreateSurface(desc, &target) != Result::Ok ||
        d3d->CreateDevice(DeviceType::Rgb, target, &device) != Result::Ok) {
        throw std::runtime_error("no device");
    }
    // The starting state is alpha blending on, texture times diffuse, and source-over blending;
    // tests change it through UseGroup and UseBlend.
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    UseGroup(StageGroup::TextureTimesDiffuse);
    UseBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
}

D3DHarness::~D3DHarness() {
    // Textures go first, then the device before its target, then the interfaces in reverse order
    // of creation.
    for (Surface* t : surfaces_) t->Release();
    device->Release();
    target->Release();
    d3d->Release();
    dd->Release();
    SetPresenter(nullptr);
    // A test sets the device's configuration and faults through its harness: they go with it.
    SetDeviceConfig(DeviceConfig{});
    SetFaultPlan(FaultPlan{});
}

Surface* D3DHarness::MakeTexture(uint32_t width, uint32_t height,
                                 const std::vector<uint32_t>& texels, const PixelFormat& format) {
    // The texture lives in system memory; texels holds packed rows of width entries, at least
    // width * height of them, copied as 4 bytes each whatever the format.
    Surface* t = MakeSurface(kCapsTexture | kCapsSystemMemory, width, height, format);
    LockedRect lr;
    t->Lock(&lr);
    for (uint32_t y = 0; y < height; ++y) {
        // Copies row by row because the locked pitch may be wider than width * 4.
        std::memcpy(lr.bits + y * lr.pitch, &texels[y * width], width * 4);
    }
    t->Unlock();
    return t;
}

Surface* D3DHarness::MakeSurface(uint32_t caps, uint32_t width, uint32_t height,
                                 const PixelFormat& format) {
    SurfaceDesc desc;
    desc.caps = caps;
    desc.width = width;
    desc.height = height;
    desc.hasFormat = true;
    desc.format = format;
    Surface* s = nullptr;
    // A surface is recorded for release only when creation succeeds.
    if (dd->CreateSurface(desc, &s) != Result::Ok) throw std::runtime_error("no surface");
    surfaces_.push_back(s);
    return s;
}

void D3DHarness::FillTarget(uint32_t argb) {
    device->Clear(kClearTarget, argb, 1.0f);
}

uint32_t D3DHarness::Pixel(int32_t x, int32_t y) const {
    uint32_t v;
    // x and y must lie inside the target; nothing checks them.
    std::memcpy(&v, target->Bits() + y * target->Pitch() + x * 4, 4);
    return v;
}

std::vector<uint32_t> D3DHarness::Pixels() const {
    std::vector<uint32_t> out(target->Width() * target->Height());
    for (uint32_t y = 0; y < target->Height(); ++y) {
        std::memcpy(&out[y * target->Width()], target->Bits() + y * target->Pitch(),
                    target->Width() * 4);
    }
    return out;
}

void D3DHarness::UseGroup(StageGroup group) {
    auto ss = [&](StageState s, auto v) {
        device->SetTextureStageState(0, s, static_cast<uint32_t>(v));
    };
    // Each group sets colour op and argument, alpha op, filter and address mode. Example:
    // TextureTimesDiffuse modulates colour and alpha, filters linearly and clamps, while Diffuse
    // selects diffuse colour and alpha, uses point filtering and wraps.
    bool colorFromTexture = group == StageGroup::TextureColorDiffuseAlpha ||
                            group == StageGroup::TextureColorDiffuseAlphaLinear;
    ss(StageState::ColorOp,
       group == StageGroup::TextureTimesDiffuse ? TextureOp::Modulate : TextureOp::SelectArg1);
    ss(StageState::ColorArg1, colorFromTexture ? TextureArg::Texture : TextureArg::Diffuse);
    // ColorArg2 matters only under Modulate, so it stays at Texture for every group.
    ss(StageState::ColorArg2, TextureArg::Texture);
    bool alphaTimesTexture =
        group == StageGroup::TextureTimesDiffuse || group == StageGroup::DiffuseColorTextureAlpha;
    ss(StageState::AlphaOp, alphaTimesTexture ? TextureOp::Modulate : TextureOp::SelectArg1);
    ss(StageState::AlphaArg1, TextureArg::Diffuse);
    ss(StageState::AlphaArg2, TextureArg::Texture);
    bool linear = group == StageGroup::TextureTimesDiffuse ||
                  group == StageGroup::TextureColorDiffuseAlphaLinear;
    ss(StageState::MagFilter, linear ? TextureFilter::Linear : TextureFilter::Point);
    ss(StageState::MinFilter, linear ? TextureFilter::Linear : TextureFilter::Point);
    bool wrap = group == StageGroup::Diffuse || group == StageGroup::DiffuseColorTextureAlpha;
    ss(StageState::Address, wrap ? TextureAddress::Wrap : TextureAddress::Clamp);
}

void D3DHarness::UseBlend(BlendFactor src, BlendFactor dst) {
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(src));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(dst));
}

Result D3DHarness::Draw(PrimitiveType type, const std::vector<TLVertex>& vertices) {
    std::vector<uint16_t> indices(vertices.size());
    // Indices 0 to n - 1 draw the vertices in their given order.
    std::iota(indices.begin(), indices.end(), uint16_t{0});
    return Draw(type, vertices, indices);
}

Result D3DHarness::Draw(PrimitiveType type, const std::vector<TLVertex>& vertices,
                        const std::vector<uint16_t>& indices) {
    device->BeginScene();
    // Only the draw's result is returned; the scene is ended either way.
    Result r = device->DrawIndexedPrimitive(type, kFvfTLVertex, vertices.data(),
                                            static_cast<uint32_t>(vertices.size()), indices.data(),
                                            static_cast<uint32_t>(indices.size()), kWait);
    device->EndScene();
    return r;
}

}  // namespace testsupport
