// The banded queue: triangles, quads, fills and the grey lines of line lists put off when drawn,
// then drawn a band of rows at a time, in the order queued, by as many drawing threads as share
// the bands; the set-ups of pieces and the sorting of lines into bands shared between them.
// Fills are drawn by FillRect, here as well, which the device also calls for a clear done at once.
#include "platform/d3d/rasterizer_parts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::d3d {
namespace {

bool SameStage(const StageState0& a, const StageState0& b) {
    return a.colorOp == b.colorOp && a.colorArg1 == b.colorArg1 && a.colorArg2 == b.colorArg2 &&
           a.alphaOp == b.alphaOp && a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 &&
           a.magFilter == b.magFilter && a.minFilter == b.minFilter && a.addressU == b.addressU &&
           a.addressV == b.addressV;
}

bool SameDrawState(const DrawState& a, const DrawState& b) {
    const TextureView &ta = a.texture, &tb = b.texture;
    return SameStage(a.stage, b.stage) && a.blend.enabled == b.blend.enabled &&
           a.blend.src == b.blend.src && a.blend.dst == b.blend.dst && ta.pixels == tb.pixels &&
           ta.pitch == tb.pitch && ta.width == tb.width && ta.height == tb.height &&
           ta.opaque == tb.opaque;
}

// What setting up and starting a triangle or quad costs, counted in pixels written (a line
// half as much).
constexpr int64_t kStartWork = 64;

int64_t Area(const Rect& r) {
    return r.left < r.right && r.top < r.bottom ? int64_t{r.right - r.left} * (r.bottom - r.top)
                                                : 0;
}

// The box around two boxes; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b) {
    if (Area(a) == 0) return b;
    if (Area(b) == 0) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// A triangle narrowed to rows [top, bottom); null when none of its rows is left. Its planes and
// edges stay as they are, so each remaining pixel gets the very values it gets unclipped.
const Triangle* RowsOf(const Triangle& t, int32_t top, int32_t bottom, Triangle* narrowed) {
    *narrowed = t;
    narrowed->y0 = std::max(t.y0, top);
    narrowed->y1 = std::min(t.y1, bottom - 1);
    return narrowed->Empty() ? nullptr : narrowed;
}

}  // namespace

void FillRect(const RenderTarget& target, const Rect& rect, uint32_t argb) {
    const bool bytesAlike = argb == (argb & 0xFFu) * 0x01010101u;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = Row(target, y);
        if (bytesAlike) {
            std::memset(row + rect.left, static_cast<int>(argb & 0xFFu),
                        static_cast<size_t>(rect.right - rect.left) * 4);
        } else {
            std::fill(row + rect.left, row + rect.right, argb);
        }
    }
}

// What drawing a queued triangle or quad needs: its halves (b: a quad's second) and which of
// them draw, and whether rect holds the pixels of a quad that is a rectangle, its halves of
// the same planes or not.
struct Piece {
    const Triangle* a = nullptr;
    const Triangle* b = nullptr;
    bool hasA = false, hasB = false, isRectangle = false, samePlanes = false;
    Rect rect;
};

// One piece of queued work: a fill, a triangle, the two halves of a quad, or the grey lines of
// a line list.
struct QueuedWork {
    enum class Kind : uint8_t { Fill, Triangle, Quad, GreyLines };
    Kind kind = Kind::Fill;
    RasterPath path = RasterPath::Fast;
    bool hasA = false, hasB = false;  // Quad: which halves are drawn
    bool isRectangle = false;         // Quad: rect holds its pixels
    uint32_t state = 0;               // index into Queue::states
    // Index of its first triangle in Queue::triangles (deferred: of its piece in
    // Queue::deferred), or GreyLines: of its first run in Queue::runs.
    uint32_t first = 0;
    uint32_t lines = 0, runs = 0;  // GreyLines: how many
    bool deferred = false;         // Triangle, Quad: set up when a band first draws it
    bool samePlanes = false;       // Quad: both halves drawn, with the same planes
    int32_t top = 0, bottom = 0;   // the rows it touches: [top, bottom)
    Rect rect;          // Fill: the pixels filled; Quad: see isRectangle; GreyLines: the clip
    uint32_t argb = 0;  // Fill
};

// A deferred piece's or queued line group's progress, read and written through
// std::atomic_ref.
constexpr uint8_t kWaiting = 0, kSettingUp = 1, kSetUp = 2;

struct Rasterizer::Queue {
    std::vector<QueuedWork> work;
    std::vector<Triangle> triangles;
    std::vector<DrawState> states;
    // About how many pixels the queued work writes, with what setting each piece up and starting
    // it in a band costs counted as so many pixels more: a measure of whether sharing it pays.
    int64_t pixels = 0;
    // The grey lines queued are the first lineCount of lines, in runs of at most kLinesPerRun of
    // one list (the first runCount of runs). Once a run is sorted (SortQueuedLines), the lines
    // that may light each band are in its own list; each band sets its lines up itself, clipped
    // to its rows. All only grow, so that a frame of rain allocates nothing.
    struct LineEnds {
        float x0, y0, x1, y1;
        uint32_t diffuse0, diffuse1;
    };
    struct LineRun {
        uint32_t first = 0, count = 0;  // its lines: lines[first .. first + count)
        Rect clip;
        // The bands of bandRows rows its lines may light, from firstBand: band b's lines are
        // lines[first + bandLines[k]] for k in bandStarts[b - firstBand] ..
        // bandStarts[b - firstBand + 1], in the order queued.
        int32_t firstBand = 0, bands = 0, bandRows = 1;
        std::vector<uint32_t> bandStarts;
        std::vector<uint16_t> bandLines;
        // kWaiting, kSettingUp or kSetUp (sorted; read and written atomically): the fields
        // above are read only once it is sorted.
        uint8_t progress = kWaiting;
    };
    size_t lineCount = 0, runCount = 0;
    std::vector<LineEnds> lines;
    std::vector<LineRun> runs;
    // Triangles and quads whose set-up waits for the drawing (QueuedWork::first indexes them):
    // their corners and clip, and once set up, what the work's own fields say of a piece set up
    // when queued, its halves' triangles being deferredHalves[2 * first] and the next. Those
    // only grow: a frame of a thousand sprites does not make two thousand triangles afresh.
    struct DeferredPiece {
        TLVertex v[4];
        Rect clip;
        uint8_t progress = 0;  // kWaiting, kSettingUp or kSetUp, read and written atomically
        Piece piece;
    };
    std::vector<DeferredPiece> deferred;
    std::vector<Triangle> deferredHalves;
    int32_t top = INT32_MAX, bottom = INT32_MIN;

    uint32_t StateIndex(const DrawState& state) {
        if (states.empty() || !SameDrawState(states.back(), state)) states.push_back(state);
        return static_cast<uint32_t>(states.size() - 1);
    }
    // The rows' share of pixels, as steps: row r's is the sum of rowSteps[0 .. r], each piece
    // of work counting its pixels evenly over its rows. Only grows; zero between frames.
    std::vector<int64_t> rowSteps;

    // Queues w, which writes about cost pixels (pixels' measure).
    void Add(const QueuedWork& w, int64_t cost) {
        work.push_back(w);
        top = std::min(top, w.top);
        bottom = std::max(bottom, w.bottom);
        pixels += cost;
        if (w.top < 0 || w.top >= w.bottom) return;
        if (rowSteps.size() <= size_t(w.bottom)) rowSteps.resize(size_t(w.bottom) + 1, 0);
        const int64_t perRow = cost / (w.bottom - w.top) + 1;
        rowSteps[size_t(w.top)] += perRow;
        rowSteps[size_t(w.bottom)] -= perRow;
    }
};

Rasterizer::Rasterizer() : queue_(std::make_unique<Queue>()) {}
Rasterizer::~Rasterizer() = default;

namespace {

// Sets a triangle (v[0], v[1], v[2]) or a quad's two halves up: the halves into out (one or
// two triangles, made afresh, as the set-up wants them), and what is known of the piece.
// refused: whether the set-up refused either half.
Piece SetUpPiece(bool quad, const DrawState& state, const TLVertex* const v[4], const Rect& clip,
                 Triangle* out, bool* refused) {
    Piece p;
    p.a = &out[0];
    out[0] = Triangle{};
    const SetupResult ra = SetUpTriangle(*v[0], *v[1], *v[2], clip, state, &out[0]);
    p.hasA = ra == SetupResult::Draw;
    *refused = ra == SetupResult::Refused;
    if (!quad) return p;
    p.b = &out[1];
    out[1] = Triangle{};
    const SetupResult rb = SetUpTriangle(*v[2], *v[1], *v[3], clip, state, &out[1]);
    p.hasB = rb == SetupResult::Draw;
    *refused = *refused || rb == SetupResult::Refused;
    p.samePlanes = p.hasA && p.hasB && out[0].attr.SamePlanes(out[1].attr);
    p.isRectangle = RectanglePixels(v, clip, &p.rect);
    return p;
}

// SetUpPiece for a deferred piece, whose set-up surely takes it.
Piece SetUpDeferredPiece(const QueuedWork& w, const DrawState& state, const TLVertex* v,
                         const Rect& clip, Triangle* out) {
    const TLVertex* corners[4] = {&v[0], &v[1], &v[2], &v[3]};
    bool refused = false;
    return SetUpPiece(w.kind == QueuedWork::Kind::Quad, state, corners, clip, out, &refused);
}

}  // namespace

namespace {

// PrefetchForWriting for entries from .. from + n - 1 of v's storage, those within its capacity.
template <typename T>
void PrefetchEntriesForWriting(const std::vector<T>& v, size_t from, size_t n) {
    if (from >= v.capacity()) return;
    PrefetchForWriting(v.data() + from, std::min(n, v.capacity() - from) * sizeof(T));
}

}  // namespace

bool Rasterizer::QueueDeferred(bool quad, RasterPath path, const DrawState& state, const Rect& box,
                               const Rect& clip, const TLVertex& v0, const TLVertex& v1,
                               const TLVertex& v2, const TLVertex& v3) {
    if (box.top >= box.bottom) return true;
    Queue& q = *queue_;
    QueuedWork w;
    w.kind = quad ? QueuedWork::Kind::Quad : QueuedWork::Kind::Triangle;
    w.path = path;
    w.state = q.StateIndex(state);
    w.top = box.top;
    w.bottom = box.bottom;
    w.deferred = true;
    w.first = static_cast<uint32_t>(q.deferred.size());
    // The memory the pieces a few ahead will go to, which the drawing threads last read or
    // wrote, asked for now: written store by store it makes queuing a sprite after a shared
    // frame take twice as long.
    constexpr size_t kAhead = 8;
    PrefetchEntriesForWriting(q.deferred, q.deferred.size() + kAhead, 1);
    PrefetchEntriesForWriting(q.work, q.work.size() + kAhead, 1);
    // Made in place: a piece built aside and copied in costs more than the rest of queuing it.
    Queue::DeferredPiece& d = q.deferred.emplace_back();
    d.v[0] = v0;
    d.v[1] = v1;
    d.v[2] = v2;
    d.v[3] = v3;
    d.clip = clip;
    if (q.deferredHalves.size() < 2 * q.deferred.size())
        q.deferredHalves.resize(2 * q.deferred.capacity());
    q.Add(w, Area(box) + kStartWork);
    return true;
}

bool Rasterizer::QueueTriangle(const Rect& clip, const DrawState& state, const TLVertex& v0,
                               const TLVertex& v1, const TLVertex& v2, RasterPath path) {
    const TLVertex* corners[3] = {&v0, &v1, &v2};
    Rect box;
    if (deferSetUps_ && path == RasterPath::Fast && SurelyTaken(corners, clip, state, &box))
        return QueueDeferred(false, path, state, box, clip, v0, v1, v2, v2);
    Triangle t;
    SetupResult r = SetUpTriangle(v0, v1, v2, clip, state, &t);
    if (r != SetupResult::Draw) return r != SetupResult::Refused;
    QueuedWork w;
    w.kind = QueuedWork::Kind::Triangle;
    w.hasA = true;
    w.path = path;
    w.state = queue_->StateIndex(state);
    w.first = static_cast<uint32_t>(queue_->triangles.size());
    w.top = t.y0;
    w.bottom = t.y1 + 1;
    queue_->triangles.push_back(t);
    queue_->Add(w, Area(Rect{t.x0, t.y0, t.x1 + 1, t.y1 + 1}) + kStartWork);
    return true;
}

bool Rasterizer::QueueQuad(const Rect& clip, const DrawState& state, const TLVertex& v0,
                           const TLVertex& v1, const TLVertex& v2, const TLVertex& v3,
                           RasterPath path) {
    if (path == RasterPath::Reference) {  // as DrawQuad: one half, then the other
        bool first = QueueTriangle(clip, state, v0, v1, v2, path);
        bool second = QueueTriangle(clip, state, v2, v1, v3, path);
        return first && second;
    }
    const TLVertex* halfA[3] = {&v0, &v1, &v2};
    const TLVertex* halfB[3] = {&v2, &v1, &v3};
    Rect boxA, boxB;
    if (deferSetUps_ && SurelyTaken(halfA, clip, state, &boxA) &&
        SurelyTaken(halfB, clip, state, &boxB)) {
        return QueueDeferred(true, path, state, Union(boxA, boxB), clip, v0, v1, v2, v3);
    }
    const TLVertex* corners[4] = {&v0, &v1, &v2, &v3};
    Triangle halves[2];
    bool refused = false;
    const Piece p = SetUpPiece(true, state, corners, clip, halves, &refused);
    if (!p.hasA && !p.hasB) return !refused;
    const Triangle &a = halves[0], &b = halves[1];
    QueuedWork w;
    w.kind = QueuedWork::Kind::Quad;
    w.path = path;
    w.hasA = p.hasA;
    w.hasB = p.hasB;
    w.samePlanes = p.samePlanes;
    w.isRectangle = p.isRectangle;
    w.rect = p.rect;
    w.state = queue_->StateIndex(state);
    w.first = static_cast<uint32_t>(queue_->triangles.size());
    w.top = std::min(w.hasA ? a.y0 : INT32_MAX, w.hasB ? b.y0 : INT32_MAX);
    w.bottom = std::max(w.hasA ? a.y1 : INT32_MIN, w.hasB ? b.y1 : INT32_MIN) + 1;
    const Rect none{0, 0, 0, 0};
    queue_->triangles.push_back(a);
    queue_->triangles.push_back(b);
    queue_->Add(w, Area(Union(w.hasA ? Rect{a.x0, a.y0, a.x1 + 1, a.y1 + 1} : none,
                              w.hasB ? Rect{b.x0, b.y0, b.x1 + 1, b.y1 + 1} : none)) +
                       kStartWork);
    return !refused;
}

void Rasterizer::QueueFill(const Rect& rect, uint32_t argb) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    QueuedWork w;
    w.kind = QueuedWork::Kind::Fill;
    w.rect = rect;
    w.argb = argb;
    w.top = rect.top;
    w.bottom = rect.bottom;
    queue_->Add(w, Area(rect) / 4);  // filled a row at a time, far faster than blended
}

namespace {

// floor(f) for a position the set-ups take (PositionTaken): shifted to be positive, where
// conversion toward zero is the floor, in doubles, where the shift is exact.
int32_t FloorOfPosition(float f) {
    constexpr double kShift = 4 * kMaxCoordinate;
    return static_cast<int32_t>(static_cast<double>(f) + kShift) - static_cast<int32_t>(kShift);
}

// Rows [top, bottom), or bands of rows (empty when top >= bottom).
struct LineRows {
    int32_t top = 0, bottom = 0;
};

// The rows a grey line from height y0 to height y1 may light, within clip: a steep line lights
// the rows whose centres its snapped ends span, a shallow one the rows its rounded minor
// coordinate passes, each within a row of the ends; two rows more each way leave room for the
// snapping. Both heights must be positions the set-up takes.
LineRows RowsNearLine(float y0, float y1, const Rect& clip) {
    return LineRows{std::max(FloorOfPosition(std::min(y0, y1)) - 2, clip.top),
                    std::min(FloorOfPosition(std::max(y0, y1)) + 3, clip.bottom)};
}

// Queued lines are sorted into bands in runs of at most this many: a frame of the heaviest rain
// makes some seventy, enough for the threads to share evenly. A band's lines of a run are at
// most this many, set up together.
constexpr uint32_t kLinesPerRun = 256;

// Whether a grey line's set-up surely takes every end looked at: grey (IsGrey), at a position it
// takes (PositionTaken), with finite texture coordinates (TextureCoordinatesFinite). Gathered
// without branches, as a list of rain looks at thousands: the positions and coordinates by the
// largest of their magnitudes' bits, as unsigned numbers in the floats' own order, infinities above
// every finite value and NaNs above the infinities.
class GreyLineEnds {
public:
    void Look(const TLVertex& v) {
        farthest_ = std::max({farthest_, Magnitude(v.x), Magnitude(v.y)});
        largest_ = std::max({largest_, Magnitude(v.u), Magnitude(v.v)});
        offGrey_ |= BitsOffGrey(v.diffuse);
    }
    bool AllTaken() const {
        return farthest_ <= Magnitude(static_cast<float>(kMaxCoordinate)) &&
               largest_ <= Magnitude(std::numeric_limits<float>::max()) && offGrey_ == 0;
    }

private:
    static uint32_t Magnitude(float f) { return std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu; }
    uint32_t farthest_ = 0, largest_ = 0, offGrey_ = 0;
};

}  // namespace

bool Rasterizer::QueueLineList(const RenderTarget& target, const DrawState& state, const Rect& clip,
                               const TLVertex* vertices, const uint16_t* indices,
                               uint32_t indexCount, RasterPath path) {
    // A target one pixel wide would leave a line's major axis unknown from its strides.
    if (path != RasterPath::Fast || target.pitch < 2 || !AddsLineColourOnto(state, target)) {
        return false;
    }
    Queue& q = *queue_;
    const uint32_t count = indexCount / 2;
    if (count == 0) return true;
    const size_t first = q.lineCount, end = first + count;
    const size_t runs = (count + kLinesPerRun - 1) / kLinesPerRun;
    if (q.lines.size() < end) q.lines.resize(end);
    if (q.runs.size() < q.runCount + runs) q.runs.resize(q.runCount + runs);
    // Only the ends are looked at here: whether the set-up surely takes them, the rows the
    // lines may reach and about how many pixels they write (a steep line one a row, a shallow
    // one one a column). The ends are stored as they are looked at; a list with an end the
    // set-up may not take is found only once all are stored, and then counts as never queued.
    // A line writes no more than the clip's width and height; one of far or unusable ends
    // counts as that much.
    const float longest = float(clip.right - clip.left) + float(clip.bottom - clip.top);
    float highest = vertices[indices[0]].y, lowest = highest, length = 0;
    // The ends go to memory the drawing threads read last frame: asked for a little ahead of
    // the stores, as QueueDeferred asks for its pieces.
    constexpr uint32_t kAhead = 32, kEvery = 8;
    GreyLineEnds ends;
    for (uint32_t k = 0; k < count; ++k) {
        if (k % kEvery == 0) PrefetchEntriesForWriting(q.lines, first + k + kAhead, kEvery);
        const TLVertex& v0 = vertices[indices[2 * k]];
        const TLVertex& v1 = vertices[indices[2 * k + 1]];
        ends.Look(v0);
        ends.Look(v1);
        q.lines[first + k] = Queue::LineEnds{v0.x, v0.y, v1.x, v1.y, v0.diffuse, v1.diffuse};
        highest = std::min({highest, v0.y, v1.y});
        lowest = std::max({lowest, v0.y, v1.y});
        const float reach = std::max(std::fabs(v1.x - v0.x), std::fabs(v1.y - v0.y));
        length += reach < longest ? reach : longest;
    }
    if (!ends.AllTaken()) return false;
    QueuedWork w;
    w.kind = QueuedWork::Kind::GreyLines;
    w.first = static_cast<uint32_t>(q.runCount);
    w.lines = count;
    w.runs = static_cast<uint32_t>(runs);
    const LineRows rows = RowsNearLine(highest, lowest, clip);
    w.top = rows.top;
    w.bottom = rows.bottom;
    const int64_t cost = static_cast<int64_t>(length) + int64_t{count} * (1 + kStartWork / 2);
    for (size_t r = 0; r < runs; ++r) {
        Queue::LineRun& run = q.runs[q.runCount + r];
        run.first = static_cast<uint32_t>(first + r * kLinesPerRun);
        run.count = static_cast<uint32_t>(std::min<size_t>(kLinesPerRun, count - r * kLinesPerRun));
        run.clip = clip;
        run.bands = 0;
        run.progress = kWaiting;
    }
    q.lineCount = end;
    q.runCount += runs;
    if (w.top < w.bottom)
        q.Add(w, cost);
    else
        q.pixels += cost;
    return true;
}

int32_t Rasterizer::QueuedLineRuns() const {
    return static_cast<int32_t>(queue_->runCount);
}

SpanBuffers& Rasterizer::ScratchOf(int32_t worker) {
    return worker == 0 ? scratch_ : workerScratch_[static_cast<size_t>(worker - 1)];
}

int32_t Rasterizer::SetUpLinesInRows(const RenderTarget& target, uint32_t runIndex,
                                     const uint16_t* which, uint32_t count, int32_t top,
                                     int32_t bottom, SpanBuffers& scratch, GreyLine* out) {
    const Queue& q = *queue_;
    const Queue::LineRun& run = q.runs[runIndex];
    Rect clip = run.clip;
    clip.top = std::max(clip.top, top);
    clip.bottom = std::min(clip.bottom, bottom);
    if (clip.top >= clip.bottom) return 0;
    if (scratch.lineEnds.size() < 2 * size_t{kLinesPerRun}) {
        scratch.lineEnds.resize(2 * size_t{kLinesPerRun});
        scratch.lineIndices.resize(2 * size_t{kLinesPerRun});
        for (size_t k = 0; k < scratch.lineIndices.size(); ++k)
            scratch.lineIndices[k] = static_cast<uint16_t>(k);
        scratch.lineResults.resize(kLinesPerRun);
    }
    int32_t m = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const Queue::LineEnds& e = q.lines[run.first + (which != nullptr ? which[k] : k)];
        if (which == nullptr) {
            const LineRows rows = RowsNearLine(e.y0, e.y1, clip);
            if (rows.top >= rows.bottom) continue;
        }
        TLVertex& v0 = scratch.lineEnds[2 * size_t(m)];
        TLVertex& v1 = scratch.lineEnds[2 * size_t(m) + 1];
        v0.x = e.x0;
        v0.y = e.y0;
        v0.diffuse = e.diffuse0;
        v1.x = e.x1;
        v1.y = e.y1;
        v1.diffuse = e.diffuse1;
        ++m;
    }
    return SetUpGreyLines(target, clip, scratch.lineEnds.data(), scratch.lineIndices.data(), m, out,
                          scratch.lineResults.data());
}

void Rasterizer::SortQueuedLines(int32_t runIndex, int32_t bandRows) {
    Queue& q = *queue_;
    Queue::LineRun& run = q.runs[static_cast<size_t>(runIndex)];
    std::atomic_ref<uint8_t> progress(run.progress);
    uint8_t seen = kWaiting;
    if (!progress.compare_exchange_strong(seen, kSettingUp, std::memory_order_acquire)) return;
    // The lines sorted into the bands they may light, from their ends: counted, then placed,
    // each band's in order. Each line's bands are worked out once (a division is dear beside
    // the rest).
    run.bandRows = std::max(bandRows, 1);
    LineRows bands[kLinesPerRun];  // the bands of each line, [top, bottom)
    int32_t firstBand = INT32_MAX, lastBand = INT32_MIN;
    for (uint32_t k = 0; k < run.count; ++k) {
        const Queue::LineEnds& e = q.lines[run.first + k];
        const LineRows rows = RowsNearLine(e.y0, e.y1, run.clip);
        bands[k] = rows.top < rows.bottom
                       ? LineRows{rows.top / run.bandRows, (rows.bottom - 1) / run.bandRows + 1}
                       : LineRows{};
        if (bands[k].top >= bands[k].bottom) continue;
        firstBand = std::min(firstBand, bands[k].top);
        lastBand = std::max(lastBand, bands[k].bottom - 1);
    }
    run.bands = firstBand <= lastBand ? lastBand - firstBand + 1 : 0;
    run.firstBand = firstBand;
    run.bandStarts.assign(static_cast<size_t>(run.bands) + 1, 0);
    for (uint32_t k = 0; k < run.count; ++k) {
        for (int32_t b = bands[k].top; b < bands[k].bottom; ++b)
            ++run.bandStarts[size_t(b - firstBand) + 1];
    }
    for (size_t b = 1; b < run.bandStarts.size(); ++b) run.bandStarts[b] += run.bandStarts[b - 1];
    run.bandLines.resize(run.bandStarts.back());
    for (uint32_t k = 0; k < run.count; ++k) {
        for (int32_t b = bands[k].top; b < bands[k].bottom; ++b)
            run.bandLines[run.bandStarts[size_t(b - firstBand)]++] = static_cast<uint16_t>(k);
    }
    // Placing moved each band's start to the next band's: moved back.
    for (size_t b = run.bandStarts.size() - 1; b > 0; --b)
        run.bandStarts[b] = run.bandStarts[b - 1];
    run.bandStarts[0] = 0;
    progress.store(kSetUp, std::memory_order_release);
}

size_t Rasterizer::QueuedCount() const {
    return queue_->work.size();
}

int64_t Rasterizer::QueuedPixels() const {
    return queue_->pixels;
}

void Rasterizer::QueuedPixelsOfBands(const QueuedBands& bands, std::vector<int64_t>* pixels) const {
    const std::vector<int64_t>& steps = queue_->rowSteps;
    pixels->assign(static_cast<size_t>(bands.Count()), 0);
    int64_t row = 0;  // row r's measure, summed from the steps up to r
    int32_t r = 0;
    for (int32_t b = 0; b < bands.Count(); ++b) {
        int32_t from = 0, to = 0;
        bands.RowsOf(b, &from, &to);
        for (; r < to; ++r) {
            row += size_t(r) < steps.size() ? steps[size_t(r)] : 0;
            if (r >= from) (*pixels)[size_t(b)] += row;
        }
    }
}

size_t Rasterizer::QueuedLineCount() const {
    return queue_->lineCount;
}

void Rasterizer::QueuedRows(int32_t* top, int32_t* bottom) const {
    *top = queue_->work.empty() ? 0 : queue_->top;
    *bottom = queue_->work.empty() ? 0 : queue_->bottom;
}

void Rasterizer::SetWorkers(int32_t workers) {
    workerScratch_.resize(static_cast<size_t>(std::max(workers, 1) - 1));
}

void Rasterizer::DrawQueuedRows(const RenderTarget& target, int32_t top, int32_t bottom,
                                int32_t worker) {
    SpanBuffers& scratch = ScratchOf(worker);
    Triangle narrowedA, narrowedB, own[2];
    Queue& q = *queue_;
    // A queued triangle or quad. The first band to draw a deferred one sets it up for all; a
    // band that meets it while another is setting it up does the same arithmetic again for
    // itself, into own (getting the very same triangles), rather than wait.
    auto pieceOf = [&](const QueuedWork& w) -> Piece {
        if (!w.deferred) {
            const Triangle* a = &q.triangles[w.first];
            const bool quad = w.kind == QueuedWork::Kind::Quad;
            return Piece{a,     quad ? a + 1 : nullptr, w.hasA, w.hasB, w.isRectangle, w.samePlanes,
                         w.rect};
        }
        Queue::DeferredPiece& d = q.deferred[w.first];
        std::atomic_ref<uint8_t> progress(d.progress);
        uint8_t seen = progress.load(std::memory_order_acquire);
        if (seen == kWaiting &&
            progress.compare_exchange_strong(seen, kSettingUp, std::memory_order_acquire)) {
            d.piece = SetUpDeferredPiece(w, q.states[w.state], d.v, d.clip,
                                         &q.deferredHalves[2 * w.first]);
            progress.store(kSetUp, std::memory_order_release);
            return d.piece;
        }
        if (seen == kSetUp) return d.piece;
        return SetUpDeferredPiece(w, q.states[w.state], d.v, d.clip, own);
    };
    for (const QueuedWork& w : queue_->work) {
        if (w.bottom <= top || w.top >= bottom) continue;
        if (w.kind == QueuedWork::Kind::Fill) {
            Rect rows = w.rect;
            rows.top = std::max(rows.top, top);
            rows.bottom = std::min(rows.bottom, bottom);
            FillRect(target, rows, w.argb);
            continue;
        }
        if (w.kind == QueuedWork::Kind::GreyLines) {
            DrawQueuedLines(target, w, top, bottom, scratch);
            continue;
        }
        const DrawState& state = queue_->states[w.state];
        const Piece p = pieceOf(w);
        if (w.kind == QueuedWork::Kind::Triangle) {
            if (!p.hasA || !RowsOf(*p.a, top, bottom, &narrowedA)) continue;
            if (w.path == RasterPath::Reference) {
                DrawTriangleReference(target, state, narrowedA);
            } else {
                DrawTriangleFast(target, state, narrowedA, scratch);
            }
            continue;
        }
        Rect rectangle = p.rect;
        rectangle.top = std::max(rectangle.top, top);
        rectangle.bottom = std::min(rectangle.bottom, bottom);
        if (p.isRectangle && p.hasA && p.hasB && p.samePlanes) {
            // What DrawQuadFast does with the two halves, without narrowing copies of them.
            DrawRectangle(target, state, p.a->attr, rectangle, scratch);
            continue;
        }
        const Triangle* halfA = p.hasA ? RowsOf(*p.a, top, bottom, &narrowedA) : nullptr;
        const Triangle* halfB = p.hasB ? RowsOf(*p.b, top, bottom, &narrowedB) : nullptr;
        if (halfA == nullptr && halfB == nullptr) continue;
        DrawQuadFast(target, state, halfA, halfB, p.isRectangle ? &rectangle : nullptr, scratch);
    }
}

void Rasterizer::DrawQueuedLines(const RenderTarget& target, const QueuedWork& w, int32_t top,
                                 int32_t bottom, SpanBuffers& scratch) {
    Queue& q = *queue_;
    if (scratch.lines.size() < w.lines) scratch.lines.resize(w.lines);
    GreyLine* parts = scratch.lines.data();
    int32_t n = 0;
    for (uint32_t r = w.first; r < w.first + w.runs; ++r) {
        Queue::LineRun& run = q.runs[r];
        // The run's band lists are read only once it is sorted.
        const bool sorted =
            std::atomic_ref<uint8_t>(run.progress).load(std::memory_order_acquire) == kSetUp;
        if (sorted && top / run.bandRows == (bottom - 1) / run.bandRows) {
            // The rows lie in one band the lines were sorted into: only its lines are looked at.
            const int32_t band = top / run.bandRows;
            if (band < run.firstBand || band >= run.firstBand + run.bands) continue;
            const size_t b = static_cast<size_t>(band - run.firstBand);
            const uint32_t from = run.bandStarts[b];
            n += SetUpLinesInRows(target, r, &run.bandLines[from], run.bandStarts[b + 1] - from,
                                  top, bottom, scratch, &parts[n]);
        } else {
            // Not sorted yet (another thread is at it, or about to be), or rows of other bands:
            // every line of the run is looked at, rather than waiting for the lists.
            n += SetUpLinesInRows(target, r, nullptr, run.count, top, bottom, scratch, &parts[n]);
        }
    }
    AddGreyAlongLines(target.pixels, parts, n);
}

void Rasterizer::DropQueue() {
    queue_->work.clear();
    queue_->triangles.clear();
    queue_->states.clear();
    queue_->lineCount = 0;
    queue_->runCount = 0;
    queue_->pixels = 0;
    std::fill(queue_->rowSteps.begin(), queue_->rowSteps.end(), 0);
    queue_->deferred.clear();
    queue_->top = INT32_MAX;
    queue_->bottom = INT32_MIN;
}

}  // namespace platform::d3d
