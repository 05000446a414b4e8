// The reference scene composed by the device, by the software renderer's kernels, and by
// pixman, side by side: an opaque 800 x 600 background, three 400 x 600 alpha-blended
// sprites, an 800 x 150 translucent message window and 60 glyphs of 28 x 28, after a clear of
// the frame.
//
// The device draws what the graphics code draws: images cut into textures of at most
// 256 x 256 drawn 1:1 with the half-pixel shift, glyphs as quads from a 256 x 256 atlas. It
// draws the frame band by band, as the program does; DeviceImmediate draws it call by call. The
// device draws on one thread, as the others do; DeviceThreads gives the wall time (and the
// process's CPU time) with the bands drawn by as many threads as the machine offers, as the
// program draws them: say how many cores the process had (taskset) with the figures.
// The software renderer draws each image 1:1 with its normal kernel at full level, glyphs as
// white 28 x 28 images whose alpha is the glyph's coverage.
// pixman composes the whole images (premultiplied, as it wants them) and the glyphs as a
// white source through 8-bit masks.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/soft_kernels.h"
#include "platform/d3d/device.h"
#include "platform/d3d/device_host.h"
#include "platform/d3d/direct_draw.h"
#include "platform/d3d/span_kernels.h"

namespace {

using namespace platform::d3d;

constexpr int kTile = 256;

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, straight alpha
};

Picture Background() {
    Picture p{800, 600, std::vector<uint32_t>(800 * 600)};
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            p.pixels[y * 800 + x] =
                0xFF000000u | ((x * 255 / 799) << 16) | ((y * 255 / 599) << 8) | ((x ^ y) & 0xFF);
        }
    }
    return p;
}

// A standing figure: opaque inside an ellipse, clear outside, soft over a few pixels.
Picture Sprite(uint32_t tint) {
    Picture p{400, 600, std::vector<uint32_t>(400 * 600)};
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 400; ++x) {
            double dx = (x - 200) / 150.0, dy = (y - 330) / 280.0;
            double d = (std::sqrt(dx * dx + dy * dy) - 1.0) * 150.0;
            int a = d <= -3 ? 255 : d >= 3 ? 0 : static_cast<int>((3 - d) * 255 / 6);
            p.pixels[y * 400 + x] = (uint32_t(a) << 24) | ((tint & 0xFFFFFFu) ^ ((x * y) & 0x3F));
        }
    }
    return p;
}

Picture Window() {
    Picture p{800, 150, std::vector<uint32_t>(800 * 150)};
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 800; ++x) p.pixels[y * 800 + x] = 0xC0102040u + (y / 10);
    }
    return p;
}

// Glyph coverage for the atlas: 64 cells of 28 x 28 with a round-ish shape.
std::vector<uint8_t> GlyphCoverage() {
    std::vector<uint8_t> c(kTile * kTile, 0);
    for (int cell = 0; cell < 64; ++cell) {
        int ox = (cell % 8) * 29, oy = (cell / 8) * 29;
        for (int y = 0; y < 28; ++y) {
            for (int x = 0; x < 28; ++x) {
                int v = ((x * 7 + y * 3 + cell) % 11) < 6 ? 255 : ((x + y) * 9) & 0xFF;
                c[(oy + y) * kTile + ox + x] = static_cast<uint8_t>(v);
            }
        }
    }
    return c;
}

struct Placed {
    int x, y;
};

const Placed kSprites[] = {{0, 0}, {200, 0}, {400, 0}};
const Placed kWindowAt{0, 450};

Placed GlyphAt(int k) {
    return {20 + (k % 20) * 38, 470 + (k / 20) * 40};
}

TLVertex V(float x, float y, uint32_t diffuse, float u, float v) {
    return TLVertex{x, y, 0, 1, diffuse, 0, u, v};
}

// The device side: textures cut from the pictures, and the frame drawn as the graphics code
// draws it.
class DeviceScene {
public:
    // workers: the threads that draw the bands (0: as many as the machine offers).
    explicit DeviceScene(RasterPath path, FrameMode mode = FrameMode::Banded, int32_t workers = 1) {
        DeviceConfig config;
        config.drawingWorkers = workers;
        SetDeviceConfig(config);
        SetFaultPlan(FaultPlan{});
        DirectDraw::Create(&dd_);
        dd_->GetDirect3D(&d3d_);
        SurfaceDesc desc;
        desc.caps = kCapsOffscreenPlain | kCaps3DDevice;
        desc.width = 800;
        desc.height = 600;
        desc.hasFormat = true;
        desc.format = kFormatArgb32;
        dd_->CreateSurface(desc, &target_);
        d3d_->CreateDevice(DeviceType::TnLHal, target_, &device_);
        device_->SetRasterPathForTesting(path);
        device_->SetFrameModeForTesting(mode);

        AddImage(Background(), 0, 0);
        for (int k = 0; k < 3; ++k)
            AddImage(Sprite(0x3060A0u + k * 0x402000u), kSprites[k].x, kSprites[k].y);
        AddImage(Window(), kWindowAt.x, kWindowAt.y);
        std::vector<uint8_t> coverage = GlyphCoverage();
        std::vector<uint32_t> atlas(kTile * kTile);
        for (int i = 0; i < kTile * kTile; ++i)
            atlas[i] = (uint32_t{coverage[i]} << 24) | 0xFFFFFFu;
        atlas_ = MakeTexture(atlas.data(), kTile, kTile, kTile);
    }

    ~DeviceScene() {
        for (auto& t : tiles_) t.texture->Release();
        atlas_->Release();
        device_->Release();
        target_->Release();
        d3d_->Release();
        dd_->Release();
    }

    void Compose() {
        device_->Clear(kClearTarget, 0, 1.0f);
        device_->BeginScene();
        SetGroup(true);
        for (const Tile& t : tiles_) {
            device_->SetTexture(0, t.texture);
            float x0 = t.x - 0.5f, y0 = t.y - 0.5f, x1 = x0 + t.w, y1 = y0 + t.h;
            float u1 = float(t.w) / kTile, v1 = float(t.h) / kTile;
            TLVertex q[4] = {V(x0, y0, ~0u, 0, 0), V(x1, y0, ~0u, u1, 0), V(x0, y1, ~0u, 0, v1),
                             V(x1, y1, ~0u, u1, v1)};
            device_->DrawIndexedPrimitive(PrimitiveType::TriangleStrip, kFvfTLVertex, q, 4, kStrip,
                                          4, 0);
        }
        SetGroup(false);
        device_->SetTexture(0, atlas_);
        for (int k = 0; k < 60; ++k) {
            Placed p = GlyphAt(k);
            int cell = k % 64;
            float u0 = ((cell % 8) * 29) / 256.0f, v0 = ((cell / 8) * 29) / 256.0f;
            float u1 = u0 + 28 / 256.0f, v1 = v0 + 28 / 256.0f;
            float x0 = p.x - 0.5f, y0 = p.y - 0.5f, x1 = x0 + 28, y1 = y0 + 28;
            TLVertex q[4] = {V(x0, y0, 0xFFFFFFFFu, u0, v0), V(x1, y0, 0xFFFFFFFFu, u1, v0),
                             V(x0, y1, 0xFFFFFFFFu, u0, v1), V(x1, y1, 0xFFFFFFFFu, u1, v1)};
            device_->DrawIndexedPrimitive(PrimitiveType::TriangleStrip, kFvfTLVertex, q, 4, kStrip,
                                          4, 0);
        }
        device_->SetTexture(0, nullptr);
        device_->EndScene();
    }

    const uint8_t* Bits() const { return target_->Bits(); }

private:
    struct Tile {
        Surface* texture;
        int x, y, w, h;
    };
    static constexpr uint16_t kStrip[4] = {0, 1, 2, 3};

    Surface* MakeTexture(const uint32_t* pixels, int w, int h, int pitch) {
        SurfaceDesc desc;
        desc.caps = kCapsTexture | kCapsTextureManage;
        desc.width = kTile;
        desc.height = kTile;
        desc.hasFormat = true;
        desc.format = kFormatArgb32;
        Surface* t = nullptr;
        dd_->CreateSurface(desc, &t);
        for (int y = 0; y < h; ++y)
            std::memcpy(t->Bits() + y * t->Pitch(), pixels + y * pitch, w * 4);
        return t;
    }

    void AddImage(const Picture& p, int x, int y) {
        for (int ty = 0; ty < p.height; ty += kTile) {
            for (int tx = 0; tx < p.width; tx += kTile) {
                int w = std::min(kTile, p.width - tx), h = std::min(kTile, p.height - ty);
                tiles_.push_back(Tile{MakeTexture(&p.pixels[ty * p.width + tx], w, h, p.width),
                                      x + tx, y + ty, w, h});
            }
        }
    }

    // Images: texture times diffuse, linear, clamp. Glyphs: diffuse colour with the texture's
    // alpha, point, wrap. Both blend source alpha over the frame.
    void SetGroup(bool image) {
        auto ss = [&](StageState s, auto v) { device_->SetTextureStageState(0, s, uint32_t(v)); };
        ss(StageState::ColorOp, image ? TextureOp::Modulate : TextureOp::SelectArg1);
        ss(StageState::ColorArg1, TextureArg::Diffuse);
        ss(StageState::ColorArg2, TextureArg::Texture);
        ss(StageState::AlphaOp, TextureOp::Modulate);
        ss(StageState::AlphaArg1, TextureArg::Diffuse);
        ss(StageState::AlphaArg2, TextureArg::Texture);
        ss(StageState::MagFilter, image ? TextureFilter::Linear : TextureFilter::Point);
        ss(StageState::MinFilter, image ? TextureFilter::Linear : TextureFilter::Point);
        ss(StageState::Address, image ? TextureAddress::Clamp : TextureAddress::Wrap);
        device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device_->SetRenderState(RenderState::SrcBlend, uint32_t(BlendFactor::SrcAlpha));
        device_->SetRenderState(RenderState::DestBlend, uint32_t(BlendFactor::InvSrcAlpha));
    }

    DirectDraw* dd_ = nullptr;
    Direct3D* d3d_ = nullptr;
    Surface* target_ = nullptr;
    Device* device_ = nullptr;
    std::vector<Tile> tiles_;
    Surface* atlas_ = nullptr;
};

// The software renderer's side: the window canvas cleared, then every image through the
// normal kernel, as the renderer draws unzoomed objects.
class SoftScene {
public:
    explicit SoftScene(engine::SoftKernel normal) : normal_(normal), frame_(800 * 600) {
        background_ = Background();
        for (int k = 0; k < 3; ++k) sprites_[k] = Sprite(0x3060A0u + k * 0x402000u);
        window_ = Window();
        std::vector<uint8_t> coverage = GlyphCoverage();
        atlas_.resize(kTile * kTile);
        for (int i = 0; i < kTile * kTile; ++i)
            atlas_[i] = (uint32_t{coverage[i]} << 24) | 0xFFFFFFu;
    }

    void Compose() {
        std::memset(frame_.data(), 0, frame_.size() * 4);
        Draw(background_.pixels.data(), 0, 0, 800, 600, 800);
        for (int k = 0; k < 3; ++k) {
            Draw(sprites_[k].pixels.data(), kSprites[k].x, kSprites[k].y, 400, 600, 400);
        }
        Draw(window_.pixels.data(), kWindowAt.x, kWindowAt.y, 800, 150, 800);
        for (int k = 0; k < 60; ++k) {
            Placed p = GlyphAt(k);
            int cell = k % 64;
            normal_(frame_.data(), p.x, p.y, 28, 28, 800 * 4, atlas_.data(), (cell % 8) * 29,
                    (cell / 8) * 29, kTile * 4, 255);
        }
    }

    const uint32_t* Bits() const { return frame_.data(); }

private:
    void Draw(const uint32_t* pixels, int x, int y, int w, int h, int pitch) {
        normal_(frame_.data(), x, y, w, h, 800 * 4, pixels, 0, 0, pitch * 4, 255);
    }

    engine::SoftKernel normal_;
    std::vector<uint32_t> frame_;
    Picture background_, sprites_[3], window_;
    std::vector<uint32_t> atlas_;
};

// The pixman side.
class PixmanScene {
public:
    PixmanScene() : frame_(800 * 600) {
        dest_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, frame_.data(), 800 * 4);
        background_ = MakeImage(Background());
        for (int k = 0; k < 3; ++k) sprites_[k] = MakeImage(Sprite(0x3060A0u + k * 0x402000u));
        window_ = MakeImage(Window());
        coverage_ = GlyphCoverage();
        atlas_ = pixman_image_create_bits(PIXMAN_a8, kTile, kTile,
                                          reinterpret_cast<uint32_t*>(coverage_.data()), kTile);
        pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        white_ = pixman_image_create_solid_fill(&white);
    }

    ~PixmanScene() {
        for (pixman_image_t* i :
             {dest_, background_, sprites_[0], sprites_[1], sprites_[2], window_, atlas_, white_}) {
            pixman_image_unref(i);
        }
    }

    void Compose() {
        pixman_color_t clear{0, 0, 0, 0};
        pixman_rectangle16_t all{0, 0, 800, 600};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dest_, &clear, 1, &all);
        pixman_image_composite32(PIXMAN_OP_OVER, background_, nullptr, dest_, 0, 0, 0, 0, 0, 0, 800,
                                 600);
        for (int k = 0; k < 3; ++k) {
            pixman_image_composite32(PIXMAN_OP_OVER, sprites_[k], nullptr, dest_, 0, 0, 0, 0,
                                     kSprites[k].x, kSprites[k].y, 400, 600);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, window_, nullptr, dest_, 0, 0, 0, 0, kWindowAt.x,
                                 kWindowAt.y, 800, 150);
        for (int k = 0; k < 60; ++k) {
            Placed p = GlyphAt(k);
            int cell = k % 64;
            pixman_image_composite32(PIXMAN_OP_OVER, white_, atlas_, dest_, 0, 0, (cell % 8) * 29,
                                     (cell / 8) * 29, p.x, p.y, 28, 28);
        }
    }

private:
    pixman_image_t* MakeImage(const Picture& p) {
        auto& store = stores_.emplace_back(p.pixels);
        for (uint32_t& px : store) {  // pixman wants premultiplied alpha
            uint32_t a = px >> 24;
            auto mul = [&](int shift) {
                return ((((px >> shift) & 0xFF) * a + 127) / 255) << shift;
            };
            px = (a << 24) | mul(16) | mul(8) | mul(0);
        }
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, p.width, p.height, store.data(),
                                        p.width * 4);
    }

    std::vector<uint32_t> frame_;
    std::vector<std::vector<uint32_t>> stores_{};
    std::vector<uint8_t> coverage_;
    pixman_image_t* dest_;
    pixman_image_t* background_;
    pixman_image_t* sprites_[3];
    pixman_image_t* window_;
    pixman_image_t* atlas_;
    pixman_image_t* white_;
};

void BM_ReferenceScene_Device(benchmark::State& state) {
    DeviceScene scene(RasterPath::Fast);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_Device)->Unit(benchmark::kMillisecond);

void BM_ReferenceScene_DeviceThreads(benchmark::State& state) {
    DeviceScene scene(RasterPath::Fast, FrameMode::Banded, 0);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_DeviceThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The fast path drawing each call at once, as before frames were drawn band by band.
void BM_ReferenceScene_DeviceImmediate(benchmark::State& state) {
    DeviceScene scene(RasterPath::Fast, FrameMode::Immediate);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_DeviceImmediate)->Unit(benchmark::kMillisecond);

// The fast path with its span loops held to AVX2, as on a processor without AVX-512.
void BM_ReferenceScene_DeviceAvx2(benchmark::State& state) {
    SetSimdLevelForTesting(SimdLevel::Avx2);
    DeviceScene scene(RasterPath::Fast);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
    SetSimdLevelForTesting(SupportedSimdLevel());
}
BENCHMARK(BM_ReferenceScene_DeviceAvx2)->Unit(benchmark::kMillisecond);

// The fast path with its span loops held to SSE2, as on a processor without AVX2.
void BM_ReferenceScene_DeviceSse2(benchmark::State& state) {
    SetSimdLevelForTesting(SimdLevel::Sse2);
    DeviceScene scene(RasterPath::Fast);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
    SetSimdLevelForTesting(SupportedSimdLevel());
}
BENCHMARK(BM_ReferenceScene_DeviceSse2)->Unit(benchmark::kMillisecond);

void BM_ReferenceScene_DevicePlainPath(benchmark::State& state) {
    DeviceScene scene(RasterPath::Reference);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_DevicePlainPath)->Unit(benchmark::kMillisecond);

void BM_ReferenceScene_SoftwareKernels(benchmark::State& state) {
    SoftScene scene(engine::BlendNormalMMX);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_SoftwareKernels)->Unit(benchmark::kMillisecond);

// The eight-pixel kernels, as on a processor without AVX-512 (skipped where there is no AVX2).
void BM_ReferenceScene_SoftwareEightPixelKernels(benchmark::State& state) {
    engine::SoftKernel kernel = engine::WideSoftKernel(engine::SoftBlend::kNormal);
    if (kernel == nullptr) {
        state.SkipWithError("no AVX2");
        return;
    }
    SoftScene scene(kernel);
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_SoftwareEightPixelKernels)->Unit(benchmark::kMillisecond);

void BM_ReferenceScene_SoftwareFourPixelKernels(benchmark::State& state) {
    SoftScene scene(engine::FastSoftKernel(engine::SoftBlend::kNormal));
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_SoftwareFourPixelKernels)->Unit(benchmark::kMillisecond);

void BM_ReferenceScene_SoftwarePlainKernels(benchmark::State& state) {
    SoftScene scene(engine::PlainSoftKernel(engine::SoftBlend::kNormal));
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ReferenceScene_SoftwarePlainKernels)->Unit(benchmark::kMillisecond);

void BM_ReferenceScene_Pixman(benchmark::State& state) {
    PixmanScene scene;
    for (auto _ : state) scene.Compose();
}
BENCHMARK(BM_ReferenceScene_Pixman)->Unit(benchmark::kMillisecond);

}  // namespace
