// The rendering device: viewport, clear, scenes, render and texture stage states, one texture
// stage, and indexed drawing of pre-transformed triangles and lines into its render target.
//
// Only what the graphics code uses is implemented: culling, lighting, specular and the depth
// test stay off (asking to turn them on is refused), stage 0 is the only stage, and the
// vertex format is always kFvfTLVertex. A bound texture is held until unbound or until the
// device goes; with no texture bound the stage reads opaque white.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/d3d/rasterizer.h"
#include "platform/d3d/ref_counted.h"
#include "platform/d3d/surface.h"
#include "platform/d3d/types.h"
#include "platform/os/worker_pool.h"

namespace platform::d3d {

// How a device draws into its target: each call at once, or a frame's clears and triangles
// queued and drawn a band of rows at a time (see Rasterizer::QueueTriangle), which gives the
// same pixels with far less memory traffic. Grey lines added onto the picture (rain) are queued
// as well; other lines, and draws that read the target itself, are drawn at once after what is
// queued.
//
// The bands of a queued frame hold rows of their own, so a frame with work enough is drawn on
// several cores at once: the drawing thread and a small pool of threads that sleep while no
// frame is drawn. Each band is drawn whole by one thread, its primitives in the order queued,
// so every pixel sees the same operations in the same order however many threads draw.
enum class FrameMode : uint8_t { Immediate, Banded };

// One state-changing or drawing call, as a test may log them.
struct DeviceCall {
    enum class Kind : uint8_t { RenderState, StageState, SetTexture, Draw, Clear };
    Kind kind;
    uint32_t state;  // RenderState / StageState as a number; PrimitiveType for Draw
    uint32_t value;  // state value; texture pointer bits truncated for SetTexture (0: none)
    bool operator==(const DeviceCall&) const = default;
};

class Device : public RefCounted {
public:
    Result GetCaps(DeviceCaps* out) const;
    Result EnumTextureFormats(const std::function<bool(const PixelFormat&)>& visit) const;

    // The viewport must lie within the render target; draws and clears stay inside it.
    Result SetViewport(const Viewport& viewport);
    Result GetViewport(Viewport* out) const;
    // Fills the viewport of the target with argb (all four bytes) and/or the attached
    // z-buffer with z. Allowed inside and outside a scene.
    Result Clear(uint32_t flags, uint32_t argb, float z);

    Result BeginScene();
    Result EndScene();

    Result SetRenderState(RenderState state, uint32_t value);
    Result SetTextureStageState(uint32_t stage, StageState state, uint32_t value);
    Result SetTexture(uint32_t stage, Surface* texture);

    // Draws indexCount indices as the given primitives. Refused as a whole (nothing drawn)
    // outside a scene, for another vertex format, for an index past vertexCount, or when the
    // target or the bound texture is lost. A primitive with a non-finite or absurdly large
    // value is skipped and the call reports Result::InvalidParams after drawing the rest.
    Result DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const TLVertex* vertices,
                                uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                uint32_t flags);

    // Draws whatever is queued. The end of a scene does it, and so does every call that reads
    // or changes a surface's memory (FinishPendingDrawing), so no caller sees a frame half
    // drawn.
    void FinishQueuedDrawing();

    // Tests: draw with the plain rasteriser instead of the fast one; draw each call at once or
    // banded; log calls.
    void SetRasterPathForTesting(RasterPath path) { path_ = path; }
    void SetFrameModeForTesting(FrameMode mode);
    // Tests: bands of this many rows (0: as many as fit the nearest caches).
    void SetBandRowsForTesting(int32_t rows);
    // Tests: the threads that draw the bands, the caller included (0: as the machine offers).
    void SetDrawingWorkersForTesting(int32_t workers);
    int32_t DrawingWorkers() const { return workers_; }
    // Tests: share out frames from this much work on (Rasterizer::QueuedPixels; 0: every one).
    void SetFewestSharedPixelsForTesting(int64_t pixels) { fewestSharedPixels_ = pixels; }
    void SetCallLogForTesting(std::vector<DeviceCall>* log) { log_ = log; }
    Surface* RenderTargetForTesting() const { return target_.get(); }

private:
    friend class Direct3D;
    Device(DeviceType type, Surface* target);
    ~Device() override;

    void Log(DeviceCall::Kind kind, uint32_t state, uint32_t value);
    Rect ViewportRect() const;
    Result MakeTextureView(TextureView* out) const;
    RenderTarget TargetView() const;
    bool Queues() const;
    // The rows of a band: as many as fit the nearest caches, unless a test chose.
    int32_t BandRows() const;
    // workers as DeviceConfig::drawingWorkers counts them.
    void UseWorkers(int32_t workers);
    // A pool of so many workers (the caller counted): the threads a device that has gone left
    // behind, else new ones.
    static std::unique_ptr<platform::WorkerPool> TakeDrawingThreads(int32_t workers);
    // Leaves the pool's threads to the next device that draws with as many.
    static void LeaveDrawingThreads(std::unique_ptr<platform::WorkerPool> pool, int32_t workers);
    // Draws rows [top, bottom) of the queue in bands of bandRows, several at once when share
    // says.
    void DrawQueuedBands(const RenderTarget& rt, int32_t top, int32_t bottom, int32_t bandRows,
                         bool share);
    // part(p, worker) for every p below parts: shared among the threads when share says, else
    // one after another on this one (worker 0).
    template <class Part>
    void RunParts(int32_t parts, bool share, Part&& part) {
        if (!share) {
            for (int32_t p = 0; p < parts; ++p) part(p, 0);
            return;
        }
        // The pool runs a job of one part on the caller too.
        if (!pool_) pool_ = TakeDrawingThreads(workers_);
        pool_->RunEach(parts, part);
    }
    // Whether a draw the rasteriser can queue (queueable) is queued, and if so, prepares the
    // queue for it.
    bool QueueDraw(bool queueable);

    DeviceType type_;
    Ref<Surface> target_;
    Ref<Surface> texture_;
    Viewport viewport_;
    bool inScene_ = false;
    DrawState draw_;
    RasterPath path_ = RasterPath::Fast;
    FrameMode frameMode_ = FrameMode::Banded;
    int32_t bandRows_ = 0;
    // DrawQueuedBands' order of the bands and their measure of work, kept between frames.
    std::vector<int32_t> bandOrder_;
    std::vector<int64_t> bandPixels_;
    int32_t workers_ = 1;
    // Waking the other threads costs tens of microseconds (more in a virtual machine), and the
    // frames of a story that is read take a few hundred: a frame is shared out only when its
    // work comes to about this many pixels (as Rasterizer::QueuedPixels counts them), a
    // millisecond or two on one core, as the heaviest weather and particles do and the ordinary
    // frames do not.
    int64_t fewestSharedPixels_ = 2'000'000;
    // Taken when a frame is first drawn by several, and left behind when the device goes.
    std::unique_ptr<platform::WorkerPool> pool_;
    Rasterizer rasterizer_;
    std::vector<Ref<Surface>> queuedTextures_;  // held while draws that read them are queued
    std::vector<DeviceCall>* log_ = nullptr;
};

}  // namespace platform::d3d
