#include "platform/d3d/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>

#include "platform/d3d/device_host.h"

namespace platform::d3d {
namespace {

template <class E>
bool ToEnum(uint32_t value, E last, E* out) {
    if (value > static_cast<uint32_t>(last)) return false;
    *out = static_cast<E>(value);
    return true;
}

bool IsHardware(DeviceType t) {
    return t == DeviceType::TnLHal || t == DeviceType::Hal;
}

// The device with drawing queued, if any. One at a time: a device that queues first finishes
// another's queue, so that draws of two devices into one surface keep their order.
Device* g_queuedDevice = nullptr;

// Bands of about this many bytes of the target: the band and the rows of the textures drawn
// into it stay in the processor's nearest caches while every layer is blended.
constexpr int64_t kBandBytes = 64 * 1024;
// Past this many queued pieces, or queued lines, the queue is drawn, so that its memory stays
// small (a frame of the heaviest rain queues some 19,000 lines).
constexpr size_t kMostQueued = 4096;
constexpr size_t kMostQueuedLines = 32768;

// The drawing threads of the last device that went, for the next one. A device is made again
// after every loss of the display and at every full-screen switch, and the threads keep nothing
// of the device they drew for (each thread's working rows are the rasteriser's): the new device
// draws with them instead of starting threads of its own each time. They end with the process.
struct SpareDrawingThreads {
    std::mutex mutex;
    int32_t workers = 0;
    std::unique_ptr<platform::WorkerPool> pool;
};

SpareDrawingThreads& Spare() {
    static SpareDrawingThreads spare;
    return spare;
}

}  // namespace

void FinishPendingDrawing() {
    if (g_queuedDevice != nullptr) g_queuedDevice->FinishQueuedDrawing();
}

Device::Device(DeviceType type, Surface* target) : type_(type), target_(target) {
    viewport_ = Viewport{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    frameMode_ = CurrentDeviceConfig().bandedFrames ? FrameMode::Banded : FrameMode::Immediate;
    UseWorkers(CurrentDeviceConfig().drawingWorkers);
}

Device::~Device() {
    FinishQueuedDrawing();
    LeaveDrawingThreads(std::move(pool_), workers_);
}

std::unique_ptr<platform::WorkerPool> Device::TakeDrawingThreads(int32_t workers) {
    std::unique_ptr<platform::WorkerPool> pool, other;
    {
        SpareDrawingThreads& spare = Spare();
        std::lock_guard<std::mutex> lock(spare.mutex);
        (spare.workers == workers ? pool : other) = std::move(spare.pool);
    }
    // Threads of another count end here, outside the lock.
    other.reset();
    if (!pool) pool = std::make_unique<platform::WorkerPool>(workers);
    return pool;
}

void Device::LeaveDrawingThreads(std::unique_ptr<platform::WorkerPool> pool, int32_t workers) {
    if (!pool) return;
    std::unique_ptr<platform::WorkerPool> replaced;
    {
        SpareDrawingThreads& spare = Spare();
        std::lock_guard<std::mutex> lock(spare.mutex);
        replaced = std::move(spare.pool);
        spare.pool = std::move(pool);
        spare.workers = workers;
    }
    // The threads they replace end here, outside the lock.
}

void Device::FinishQueuedDrawing() {
    if (g_queuedDevice == this) g_queuedDevice = nullptr;
    int32_t top = 0, bottom = 0;
    rasterizer_.QueuedRows(&top, &bottom);
    // The threads are woken only for a frame with work enough to pay for it.
    const bool share = workers_ > 1 && rasterizer_.QueuedPixels() >= fewestSharedPixels_;
    if (top < bottom) {
        const RenderTarget rt = TargetView();
        const int32_t bandRows = BandRows();
        DrawQueuedBands(rt, top, bottom, bandRows, share);
    }
    rasterizer_.DropQueue();
    queuedTextures_.clear();
}

int32_t Device::BandRows() const {
    if (bandRows_ > 0) return bandRows_;
    const int64_t rowBytes = std::max<int64_t>(int64_t{target_->Pitch()}, 1);
    int64_t rows = kBandBytes / rowBytes;
    // Shared by several threads, a frame is cut into about two bands a thread (still well within
    // a core's own cache): each band costs every primitive and line that crosses into it a fresh
    // start, and the rain's short lines cross many more bands of cache size.
    if (workers_ > 1)
        rows = std::max<int64_t>(rows, (target_->Height() + 2 * workers_ - 1) / (2 * workers_));
    return static_cast<int32_t>(std::clamp<int64_t>(rows, 1, INT32_MAX));
}

void Device::DrawQueuedBands(const RenderTarget& rt, int32_t top, int32_t bottom, int32_t bandRows,
                             bool share) {
    // Bands lie at whole multiples of their height from the first row.
    const QueuedBands cut{top, bottom, bandRows};
    const int32_t bands = cut.Count();
    // One job: the queued lines' runs are its first parts, sorted into bands before the bands
    // that follow them are handed out. Waking the threads a second time for the bands would cost
    // more than a band that meets a run still being sorted spends looking at all its lines.
    const int32_t runs = rasterizer_.QueuedLineRuns();
    // Shared, bands are handed out top to bottom, unless the work lies in a few of them (a
    // shower of sparks in the middle of the screen; the heaviest band holding half as much again
    // as the average): then the heaviest go first, as a heavy band started last would keep every
    // other thread waiting for it. Bands of about the same work are left in order: handed out by
    // their measure they drew a frame of rain no faster, a little slower.
    bandOrder_.resize(static_cast<size_t>(bands));
    std::iota(bandOrder_.begin(), bandOrder_.end(), 0);
    if (share) {
        rasterizer_.QueuedPixelsOfBands(cut, &bandPixels_);
        const int64_t total = std::accumulate(bandPixels_.begin(), bandPixels_.end(), int64_t{0});
        const int64_t heaviest = *std::max_element(bandPixels_.begin(), bandPixels_.end());
        if (2 * heaviest * bands > 3 * total) {
            std::stable_sort(bandOrder_.begin(), bandOrder_.end(), [&](int32_t a, int32_t b) {
                return bandPixels_[size_t(a)] > bandPixels_[size_t(b)];
            });
        }
    }
    auto drawPart = [&](int32_t part, int32_t worker) {
        if (part < runs) {
            rasterizer_.SortQueuedLines(part, bandRows);
            return;
        }
        int32_t from = 0, to = 0;
        cut.RowsOf(bandOrder_[size_t(part - runs)], &from, &to);
        rasterizer_.DrawQueuedRows(rt, from, to, worker);
    };
    RunParts(runs + bands, share, drawPart);
}

void Device::SetBandRowsForTesting(int32_t rows) {
    FinishQueuedDrawing();
    bandRows_ = rows;
}

void Device::SetDrawingWorkersForTesting(int32_t workers) {
    FinishQueuedDrawing();
    UseWorkers(workers);
}

void Device::UseWorkers(int32_t workers) {
    LeaveDrawingThreads(std::move(pool_), workers_);
    workers_ = std::clamp<int32_t>(workers > 0 ? workers : platform::DefaultWorkerCount(), 1,
                                   platform::WorkerPool::kMostWorkers);
    rasterizer_.SetWorkers(workers_);
    // One thread sets every primitive up as it comes, as it always has.
    rasterizer_.DeferSetUps(workers_ > 1);
}

void Device::SetFrameModeForTesting(FrameMode mode) {
    FinishQueuedDrawing();
    frameMode_ = mode;
}

RenderTarget Device::TargetView() const {
    return RenderTarget{reinterpret_cast<uint32_t*>(target_->RawBits()), target_->Pitch() / 4,
                        static_cast<int32_t>(target_->Width()),
                        static_cast<int32_t>(target_->Height())};
}

bool Device::Queues() const {
    // The caller reads and writes its own memory when it likes: nothing may wait for it.
    return frameMode_ == FrameMode::Banded && target_->Memory() != MemoryKind::Client;
}

bool Device::QueueDraw(bool queueable) {
    Surface* t = texture_.get();
    // A draw that reads the target is drawn at once, since queued draws would change what it
    // reads, and so is one that reads memory its owner may write without a call of ours (a
    // texture held locked, or over the caller's own memory).
    const bool queue =
        Queues() && queueable &&
        (t == nullptr || (t != target_.get() && t->Usable() && t->Memory() != MemoryKind::Client));
    if (!queue || g_queuedDevice != this) FinishPendingDrawing();
    if (!queue) return false;
    g_queuedDevice = this;
    if (t != nullptr && (queuedTextures_.empty() || queuedTextures_.back().get() != t)) {
        queuedTextures_.emplace_back(t);
    }
    return true;
}

void Device::Log(DeviceCall::Kind kind, uint32_t state, uint32_t value) {
    if (log_) log_->push_back(DeviceCall{kind, state, value});
}

Result Device::GetCaps(DeviceCaps* out) const {
    if (out == nullptr) return Result::InvalidParams;
    const DeviceConfig& config = CurrentDeviceConfig();
    *out = DeviceCaps{config.render32,         false, config.maxTextureWidth,
                      config.maxTextureHeight, type_, IsHardware(type_)};
    return Result::Ok;
}

Result Device::EnumTextureFormats(const std::function<bool(const PixelFormat&)>& visit) const {
    for (const PixelFormat& f : CurrentDeviceConfig().textureFormats) {
        if (!visit(f)) break;
    }
    return Result::Ok;
}

Result Device::SetViewport(const Viewport& v) {
    uint64_t right = uint64_t{v.x} + v.width, bottom = uint64_t{v.y} + v.height;
    if (v.width == 0 || v.height == 0 || right > target_->Width() || bottom > target_->Height()) {
        return Result::InvalidParams;
    }
    viewport_ = v;
    return Result::Ok;
}

Result Device::GetViewport(Viewport* out) const {
    if (out == nullptr) return Result::InvalidParams;
    *out = viewport_;
    return Result::Ok;
}

Rect Device::ViewportRect() const {
    return Rect{static_cast<int32_t>(viewport_.x), static_cast<int32_t>(viewport_.y),
                static_cast<int32_t>(viewport_.x + viewport_.width),
                static_cast<int32_t>(viewport_.y + viewport_.height)};
}

Result Device::Clear(uint32_t flags, uint32_t argb, float z) {
    if ((flags & (kClearTarget | kClearZBuffer)) == 0) return Result::InvalidParams;
    if ((flags & kClearZBuffer) && !std::isfinite(z)) return Result::InvalidParams;
    if (target_->IsLost() != Result::Ok) return Result::SurfaceLost;
    if (!target_->Usable()) return Result::StillDrawing;  // locked
    Log(DeviceCall::Kind::Clear, flags, argb);
    Rect r = ViewportRect();
    if (flags & kClearTarget) {
        if (Queues()) {
            // Queued: the frame's first layers are blended over it while its band is in cache.
            if (g_queuedDevice != this) FinishPendingDrawing();
            g_queuedDevice = this;
            rasterizer_.QueueFill(r, argb);
        } else {
            FinishQueuedDrawing();
            FillRect(TargetView(), r, argb);
        }
    }
    Surface* zb = target_->AttachedZBuffer();
    if ((flags & kClearZBuffer) && zb != nullptr && zb->IsLost() == Result::Ok) {
        // The depth test is never on; the z-buffer is filled only so that it holds what the
        // caller asked for.
        const PixelFormat& f = zb->Format();
        double depth = std::clamp(static_cast<double>(z), 0.0, 1.0);
        uint32_t bits = f.bitCount == 16 ? 0xFFFFu : 0xFFFFFFu;
        auto value = static_cast<uint32_t>(std::llround(depth * bits));
        if (f.bitCount == 32) value <<= 8;  // z above an 8-bit stencil
        const uint32_t bytes = f.bitCount / 8;
        // The first row is filled value by value and copied into the others: the clear runs
        // every frame, and a call per value would cost more than the rest of a simple frame.
        if (r.top < r.bottom && r.left < r.right) {
            const auto rowBytes = static_cast<size_t>(r.right - r.left) * bytes;
            const uint8_t* first = zb->RawBits() + int64_t{r.top} * zb->Pitch() + r.left * bytes;
            for (int32_t y = r.top; y < r.bottom; ++y) {
                uint8_t* row = zb->RawBits() + int64_t{y} * zb->Pitch() + r.left * bytes;
                if (y == r.top) {
                    for (size_t at = 0; at < rowBytes; at += bytes)
                        std::memcpy(row + at, &value, bytes);
                } else {
                    std::memcpy(row, first, rowBytes);
                }
            }
        }
    }
    return Result::Ok;
}

Result Device::BeginScene() {
    if (inScene_) return Result::NotInScene;
    inScene_ = true;
    return Result::Ok;
}

Result Device::EndScene() {
    if (!inScene_) return Result::NotInScene;
    inScene_ = false;
    FinishQueuedDrawing();
    return Result::Ok;
}

Result Device::SetRenderState(RenderState state, uint32_t value) {
    Log(DeviceCall::Kind::RenderState, static_cast<uint32_t>(state), value);
    switch (state) {
        case RenderState::CullMode:
            return value == kCullNone ? Result::Ok : Result::Unsupported;
        case RenderState::SpecularEnable:
        case RenderState::Lighting:
        case RenderState::ZEnable:
            return value == 0 ? Result::Ok : Result::Unsupported;
        case RenderState::Antialias:
            // Edge antialiasing is not offered (the caps say so); the value changes nothing.
            return value == kAntialiasNone || value == kAntialiasSortIndependent
                       ? Result::Ok
                       : Result::InvalidParams;
        case RenderState::AlphaBlendEnable:
            if (value > 1) return Result::InvalidParams;
            draw_.blend.enabled = value == 1;
            return Result::Ok;
        case RenderState::SrcBlend:
            return ToEnum(value, BlendFactor::InvDestColor, &draw_.blend.src)
                       ? Result::Ok
                       : Result::InvalidParams;
        case RenderState::DestBlend:
            return ToEnum(value, BlendFactor::InvDestColor, &draw_.blend.dst)
                       ? Result::Ok
                       : Result::InvalidParams;
    }
    return Result::InvalidParams;
}

Result Device::SetTextureStageState(uint32_t stage, StageState state, uint32_t value) {
    Log(DeviceCall::Kind::StageState, static_cast<uint32_t>(state), value);
    if (stage != 0) return Result::Unsupported;
    StageState0& s = draw_.stage;
    bool ok = false;
    switch (state) {
        case StageState::ColorOp:
            ok = ToEnum(value, TextureOp::Modulate, &s.colorOp);
            break;
        case StageState::ColorArg1:
            ok = ToEnum(value, TextureArg::Texture, &s.colorArg1);
            break;
        case StageState::ColorArg2:
            ok = ToEnum(value, TextureArg::Texture, &s.colorArg2);
            break;
        case StageState::AlphaOp:
            ok = ToEnum(value, TextureOp::Modulate, &s.alphaOp);
            break;
        case StageState::AlphaArg1:
            ok = ToEnum(value, TextureArg::Texture, &s.alphaArg1);
            break;
        case StageState::AlphaArg2:
            ok = ToEnum(value, TextureArg::Texture, &s.alphaArg2);
            break;
        case StageState::MagFilter:
            ok = ToEnum(value, TextureFilter::Linear, &s.magFilter);
            break;
        case StageState::MinFilter:
            ok = ToEnum(value, TextureFilter::Linear, &s.minFilter);
            break;
        case StageState::AddressU:
            ok = ToEnum(value, TextureAddress::Clamp, &s.addressU);
            break;
        case StageState::AddressV:
            ok = ToEnum(value, TextureAddress::Clamp, &s.addressV);
            break;
        case StageState::Address:
            ok = ToEnum(value, TextureAddress::Clamp, &s.addressU);
            if (ok) s.addressV = s.addressU;
            break;
    }
    return ok ? Result::Ok : Result::InvalidParams;
}

Result Device::SetTexture(uint32_t stage, Surface* texture) {
    Log(DeviceCall::Kind::SetTexture, stage,
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(texture)));
    if (stage != 0) return Result::Unsupported;
    if (texture != nullptr &&
        ((texture->Caps() & kCapsTexture) == 0 || (texture->Format().flags & kPfRgb) == 0 ||
         texture->Format().bitCount != 32)) {
        return Result::InvalidParams;
    }
    texture_ = Ref<Surface>(texture);
    return Result::Ok;
}

Result Device::MakeTextureView(TextureView* out) const {
    *out = TextureView{};
    Surface* t = texture_.get();
    if (t == nullptr) return Result::Ok;
    if (t->IsLost() != Result::Ok) return Result::SurfaceLost;
    out->pixels = reinterpret_cast<const uint32_t*>(t->RawBits());
    out->pitch = t->Pitch() / 4;
    out->width = static_cast<int32_t>(t->Width());
    out->height = static_cast<int32_t>(t->Height());
    out->opaque = t->Format().aMask == 0;
    return Result::Ok;
}

Result Device::DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const TLVertex* vertices,
                                    uint32_t vertexCount, const uint16_t* indices,
                                    uint32_t indexCount, uint32_t /*flags*/) {
    Log(DeviceCall::Kind::Draw, static_cast<uint32_t>(type), indexCount);
    if (!inScene_) return Result::NotInScene;
    if (fvf != kFvfTLVertex || vertices == nullptr || indices == nullptr) {
        return Result::InvalidParams;
    }
    uint32_t needed = type == PrimitiveType::LineList ? 2 : 3;
    if (indexCount < needed) return Result::InvalidParams;
    // The largest index, found without a branch an index (a list of rain has thousands).
    uint32_t largest = 0;
    for (uint32_t k = 0; k < indexCount; ++k) largest = std::max<uint32_t>(largest, indices[k]);
    if (largest >= vertexCount) return Result::InvalidParams;
    if (target_->IsLost() != Result::Ok) return Result::SurfaceLost;
    if (!target_->Usable()) return Result::StillDrawing;  // locked
    Result r = MakeTextureView(&draw_.texture);
    if (r != Result::Ok) return r;

    const RenderTarget rt = TargetView();
    // Lines are queued only when several threads share the bands, and only when they are grey
    // lines added onto the picture, as rain is (QueueLineList tells): their parts cost more to
    // walk band by band than whole, which only the threads' sharing pays for.
    const bool queued = QueueDraw(type != PrimitiveType::LineList || workers_ > 1);
    Rect clip = ViewportRect();
    bool allDrawn = true;
    auto v = [&](uint32_t k) -> const TLVertex& { return vertices[indices[k]]; };
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        allDrawn &= queued ? rasterizer_.QueueTriangle(clip, draw_, v(a), v(b), v(c), path_)
                           : rasterizer_.DrawTriangle(rt, clip, draw_, v(a), v(b), v(c), path_);
    };
    auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        allDrawn &= queued ? rasterizer_.QueueQuad(clip, draw_, v(a), v(b), v(c), v(d), path_)
                           : rasterizer_.DrawQuad(rt, clip, draw_, v(a), v(b), v(c), v(d), path_);
    };

    switch (type) {
        case PrimitiveType::LineList:
            if (queued &&
                rasterizer_.QueueLineList(rt, draw_, clip, vertices, indices, indexCount, path_)) {
                break;
            }
            // Any other list is drawn at once, over everything queued before it.
            if (queued) FinishQueuedDrawing();
            allDrawn &=
                rasterizer_.DrawLineList(rt, clip, draw_, vertices, indices, indexCount, path_);
            break;
        case PrimitiveType::TriangleList: {
            uint32_t k = 0;
            for (; k + 2 < indexCount; k += 3) {
                // Two triangles (a, b, c), (c, b, d) are the halves of one quad.
                if (k + 5 < indexCount && indices[k + 3] == indices[k + 2] &&
                    indices[k + 4] == indices[k + 1]) {
                    quad(k, k + 1, k + 2, k + 5);
                    k += 3;
                } else {
                    tri(k, k + 1, k + 2);
                }
            }
            break;
        }
        case PrimitiveType::TriangleStrip: {
            // Triangle n of a strip is (n, n+1, n+2), with the first two swapped when n is
            // odd; each even triangle and the odd one after it make a quad.
            uint32_t n = 0;
            for (; n + 3 < indexCount; n += 2) quad(n, n + 1, n + 2, n + 3);
            if (n + 2 < indexCount) tri(n, n + 1, n + 2);
            break;
        }
        case PrimitiveType::TriangleFan:
            for (uint32_t n = 1; n + 1 < indexCount; ++n) tri(0, n, n + 1);
            break;
    }
    draw_.texture = TextureView{};
    if (rasterizer_.QueuedCount() > kMostQueued ||
        rasterizer_.QueuedLineCount() > kMostQueuedLines) {
        FinishQueuedDrawing();
    }
    return allDrawn ? Result::Ok : Result::InvalidParams;
}

}  // namespace platform::d3d
