// A small rendering set-up for device tests: a DirectDraw object, an off-screen render target,
// a device on it, and a capturing presenter; plus helpers for vertices, textures and the
// state groups the graphics code uses.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/device.h"
#include "platform/d3d/device_host.h"
#include "platform/d3d/direct_draw.h"
#include "platform/d3d/span_kernels.h"
#include "platform/window/capture_presenter.h"

namespace testsupport {

namespace d3d = platform::d3d;

// Plain, SSE2, AVX2 and AVX-512, as far as this processor goes.
std::vector<d3d::SimdLevel> LevelsToTest();

// Runs the span loops at one level while it lives.
class AtLevel {
public:
    explicit AtLevel(d3d::SimdLevel level) { d3d::SetSimdLevelForTesting(level); }
    ~AtLevel() { d3d::SetSimdLevelForTesting(d3d::SupportedSimdLevel()); }
    AtLevel(const AtLevel&) = delete;
    AtLevel& operator=(const AtLevel&) = delete;
};

d3d::TLVertex Vertex(float x, float y, uint32_t diffuse = 0xFFFFFFFFu, float u = 0.0f,
                     float v = 0.0f);

// The four corners of an axis-aligned quad in strip order (top-left, top-right, bottom-left,
// bottom-right), with texture coordinates (u0, v0)..(u1, v1).
std::vector<d3d::TLVertex> QuadStrip(float x0, float y0, float x1, float y1,
                                     uint32_t diffuse = 0xFFFFFFFFu, float u0 = 0.0f,
                                     float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);

// The texture stage groups of the graphics code.
enum class StageGroup {
    TextureTimesDiffuse,             // colour T*V, alpha T*V, linear, clamp
    Diffuse,                         // colour V, alpha V, point, wrap
    DiffuseColorTextureAlpha,        // colour V, alpha T*V, point, wrap
    TextureColorDiffuseAlpha,        // colour T, alpha V, point, clamp
    TextureColorDiffuseAlphaLinear,  // colour T, alpha V, linear, clamp
};

class D3DHarness {
public:
    explicit D3DHarness(uint32_t width = 16, uint32_t height = 16);
    ~D3DHarness();
    D3DHarness(const D3DHarness&) = delete;
    D3DHarness& operator=(const D3DHarness&) = delete;

    d3d::DirectDraw* dd = nullptr;
    d3d::Direct3D* d3d = nullptr;
    d3d::Surface* target = nullptr;
    d3d::Device* device = nullptr;
    platform::CapturePresenter presenter;

    // A 32-bit ARGB texture in system memory holding texels (row-major, width * height).
    // The harness releases it. With kFormatXrgb32 the texels' alpha bytes are stored but
    // read as 255.
    d3d::Surface* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels,
                              const d3d::PixelFormat& format = d3d::kFormatArgb32);
    // A surface of the given caps and format, its memory as it comes. The harness releases it.
    d3d::Surface* MakeSurface(uint32_t caps, uint32_t width, uint32_t height,
                              const d3d::PixelFormat& format = d3d::kFormatArgb32);

    void FillTarget(uint32_t argb);
    uint32_t Pixel(int32_t x, int32_t y) const;
    std::vector<uint32_t> Pixels() const;

    void UseGroup(StageGroup group);
    void UseBlend(d3d::BlendFactor src, d3d::BlendFactor dst);

    // Draws indices 0..n-1 of the vertices inside a scene.
    d3d::Result Draw(d3d::PrimitiveType type, const std::vector<d3d::TLVertex>& vertices);
    d3d::Result Draw(d3d::PrimitiveType type, const std::vector<d3d::TLVertex>& vertices,
                     const std::vector<uint16_t>& indices);

private:
    std::vector<d3d::Surface*> surfaces_;
};

}  // namespace testsupport
