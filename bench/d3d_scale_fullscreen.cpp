// The full-screen scaled picture: the composed 800 x 600 frame, copied into the corner of the
// 1024 x 1024 scale texture, drawn again enlarged to 1440 x 1080 in the middle of a
// 1920 x 1080 back buffer with bilinear filtering (texture colour, diffuse alpha, source
// alpha blending), as the full-screen display of a wide desktop does every frame. pixman's
// and libyuv's bilinear scaling of the same picture are measured beside it (libyuv's
// ARGBScale is the fastest bilinear scaler packaged here); the device is also measured with
// its span loops held to SSE2 and to the plain versions. The device draws on one thread, as the
// scalers beside it do; DeviceThreads gives the wall time (and the process's CPU time) with the
// bands drawn by as many threads as the machine offers, as the program draws them: say how many
// cores the process had (taskset) with the figures.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#if defined(BENCH_HAVE_LIBYUV)
#include <libyuv/scale_argb.h>
#endif

#include "platform/d3d/device.h"
#include "platform/d3d/device_host.h"
#include "platform/d3d/direct_draw.h"
#include "platform/d3d/span_kernels.h"

namespace {

using namespace platform::d3d;

TLVertex V(float x, float y, float u, float v) {
    return TLVertex{x, y, 0, 1, 0xFFFFFFFFu, 0, u, v};
}

class ScaleScene {
public:
    // workers: the threads that draw the bands (0: as many as the machine offers).
    explicit ScaleScene(int32_t workers = 1) {
        DeviceConfig config;
        config.drawingWorkers = workers;
        SetDeviceConfig(config);
        SetFaultPlan(FaultPlan{});
        DirectDraw::Create(&dd_);
        dd_->GetDirect3D(&d3d_);
        back_ = Make(1920, 1080, kCapsOffscreenPlain | kCaps3DDevice);
        scale_ = Make(1024, 1024, kCapsTexture | kCapsVideoMemory);
        d3d_->CreateDevice(DeviceType::TnLHal, back_, &device_);
        // A frame in the top-left 800 x 600 of the back buffer.
        for (int y = 0; y < 600; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(back_->Bits() + y * back_->Pitch());
            for (int x = 0; x < 800; ++x) row[x] = 0xFF000000u | (x * 0x0103u + y * 0x050000u);
        }
        auto ss = [&](StageState s, auto v) { device_->SetTextureStageState(0, s, uint32_t(v)); };
        ss(StageState::ColorOp, TextureOp::SelectArg1);
        ss(StageState::ColorArg1, TextureArg::Texture);
        ss(StageState::AlphaOp, TextureOp::SelectArg1);
        ss(StageState::AlphaArg1, TextureArg::Diffuse);
        ss(StageState::MagFilter, TextureFilter::Linear);
        ss(StageState::MinFilter, TextureFilter::Linear);
        ss(StageState::Address, TextureAddress::Clamp);
        device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device_->SetRenderState(RenderState::SrcBlend, uint32_t(BlendFactor::SrcAlpha));
        device_->SetRenderState(RenderState::DestBlend, uint32_t(BlendFactor::InvSrcAlpha));
    }

    ~ScaleScene() {
        device_->Release();
        scale_->Release();
        back_->Release();
        d3d_->Release();
        dd_->Release();
    }

    // The frame step: the frame copied into the scale texture, then drawn enlarged.
    void Draw() {
        CopyFrame();
        DrawEnlarged();
    }

    void CopyFrame() {
        Rect frame{0, 0, 800, 600};
        scale_->Blt(&frame, back_, &frame, 0);
    }

    void DrawEnlarged() {
        device_->BeginScene();
        device_->SetTexture(0, scale_);
        const float u = 800.0f / 1024, v = 600.0f / 1024;
        TLVertex q[4] = {V(240, 0, 0, 0), V(1680, 0, u, 0), V(240, 1080, 0, v),
                         V(1680, 1080, u, v)};
        const uint16_t strip[4] = {0, 1, 2, 3};
        device_->DrawIndexedPrimitive(PrimitiveType::TriangleStrip, kFvfTLVertex, q, 4, strip, 4,
                                      0);
        device_->SetTexture(0, nullptr);
        device_->EndScene();
    }

    const uint8_t* Bits() const { return back_->Bits(); }

private:
    Surface* Make(uint32_t w, uint32_t h, uint32_t caps) {
        SurfaceDesc desc;
        desc.caps = caps;
        desc.width = w;
        desc.height = h;
        desc.hasFormat = true;
        desc.format = kFormatArgb32;
        Surface* s = nullptr;
        dd_->CreateSurface(desc, &s);
        return s;
    }

    DirectDraw* dd_ = nullptr;
    Direct3D* d3d_ = nullptr;
    Surface* back_ = nullptr;
    Surface* scale_ = nullptr;
    Device* device_ = nullptr;
};

// The 800 x 600 frame the anchors scale.
std::vector<uint32_t> SourceFrame() {
    std::vector<uint32_t> src(800 * 600);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x)
            src[y * 800 + x] = 0xFF000000u | (x * 0x0103u + y * 0x050000u);
    }
    return src;
}

void ScaleOnDevice(benchmark::State& state, SimdLevel level, int32_t workers = 1) {
    SetSimdLevelForTesting(level);
    ScaleScene scene(workers);
    for (auto _ : state) {
        scene.Draw();
        benchmark::DoNotOptimize(scene.Bits());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(1440.0 * 1080, benchmark::Counter::kIsIterationInvariantRate);
    SetSimdLevelForTesting(SupportedSimdLevel());
}

void BM_ScaleTo1440x1080_Device(benchmark::State& state) {
    ScaleOnDevice(state, SupportedSimdLevel());
}
BENCHMARK(BM_ScaleTo1440x1080_Device)->Unit(benchmark::kMillisecond);

void BM_ScaleTo1440x1080_DeviceThreads(benchmark::State& state) {
    ScaleOnDevice(state, SupportedSimdLevel(), 0);
}
BENCHMARK(BM_ScaleTo1440x1080_DeviceThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The enlarged drawing alone, from a frame already in the scale texture: the work the
// anchors do, without the copy the frame step adds before it.
void BM_ScaleTo1440x1080_DeviceDrawOnly(benchmark::State& state) {
    ScaleScene scene;
    scene.CopyFrame();
    for (auto _ : state) {
        scene.DrawEnlarged();
        benchmark::DoNotOptimize(scene.Bits());
    }
}
BENCHMARK(BM_ScaleTo1440x1080_DeviceDrawOnly)->Unit(benchmark::kMillisecond);

void BM_ScaleTo1440x1080_DeviceAvx2(benchmark::State& state) {
    ScaleOnDevice(state, SimdLevel::Avx2);
}
BENCHMARK(BM_ScaleTo1440x1080_DeviceAvx2)->Unit(benchmark::kMillisecond);

void BM_ScaleTo1440x1080_DeviceSse2(benchmark::State& state) {
    ScaleOnDevice(state, SimdLevel::Sse2);
}
BENCHMARK(BM_ScaleTo1440x1080_DeviceSse2)->Unit(benchmark::kMillisecond);

void BM_ScaleTo1440x1080_DevicePlainLoops(benchmark::State& state) {
    ScaleOnDevice(state, SimdLevel::Plain);
}
BENCHMARK(BM_ScaleTo1440x1080_DevicePlainLoops)->Unit(benchmark::kMillisecond);

#if defined(BENCH_HAVE_LIBYUV)
void BM_ScaleTo1440x1080_Libyuv(benchmark::State& state) {
    std::vector<uint32_t> src = SourceFrame(), dst(1920 * 1080);
    for (auto _ : state) {
        libyuv::ARGBScale(reinterpret_cast<const uint8_t*>(src.data()), 800 * 4, 800, 600,
                          reinterpret_cast<uint8_t*>(dst.data() + 240), 1920 * 4, 1440, 1080,
                          libyuv::kFilterBilinear);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_ScaleTo1440x1080_Libyuv)->Unit(benchmark::kMillisecond);
#endif

void BM_ScaleTo1440x1080_Pixman(benchmark::State& state) {
    std::vector<uint32_t> src = SourceFrame(), dst(1920 * 1080);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, src.data(), 800 * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1920, 1080, dst.data(), 1920 * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(800.0 / 1440),
                                pixman_double_to_fixed(600.0 / 1080));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 240, 0, 1440, 1080);
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_ScaleTo1440x1080_Pixman)->Unit(benchmark::kMillisecond);

}  // namespace
