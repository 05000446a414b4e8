// The device's rasteriser: triangles, quads (two triangles sharing an edge) and lines of
// pre-transformed vertices, drawn into 32-bit B,G,R,A memory.
//
// The rules, in short:
// - pixel centres lie at integer coordinates; vertex positions are snapped to 1/256 pixel;
// - a pixel belongs to a triangle when its centre lies inside, or on a top or left edge, so
//   triangles that share an edge never both draw a pixel on it;
// - diffuse colour and texture coordinates are interpolated affinely, evaluated at the pixel
//   centre from per-primitive planes in fixed point;
// - a line lights the pixel centres of its major axis from its start (included) to its end
//   (excluded); on the minor axis it takes the row (column) floor(value + 0.5);
// - a primitive with a non-finite value, or with values too large for the fixed-point setup,
//   is not drawn at all and reported to the caller.
//
// Two paths draw the same pixels: the reference path tests every pixel of the bounding box
// (and works out every pixel of a line on its own), the fast path walks spans and uses
// specialised span routines (and steps along an untextured line). Tests compare the two byte
// for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/line_setup.h"
#include "platform/d3d/pixel_ops.h"
#include "platform/d3d/span_kernels.h"
#include "platform/d3d/types.h"

namespace platform::d3d {

enum class RasterPath : uint8_t { Reference, Fast };

struct QueuedWork;

struct RenderTarget {
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;  // in pixels
    int32_t width = 0, height = 0;
};

struct DrawState {
    StageState0 stage;
    BlendState blend;
    TextureView texture;  // pixels == nullptr: no texture bound
};

// Working rows of the fast path, kept between draws.
struct SpanBuffers {
    std::vector<uint32_t> source;   // the source colours of a span
    std::vector<uint32_t> columns;  // linear rows: texels blended between the two rows
    ColumnPlan columnPlan;          // linear rows: where the pixels read among the columns
    std::vector<int32_t> texelOf;   // linear rows: the texel column of each outside the texture
    std::vector<GreyLine> lines;    // queued grey lines, set up for a band's rows
    // Queued grey lines a band sets up: their ends, and the set-up's answer for each.
    std::vector<TLVertex> lineEnds;
    std::vector<uint16_t> lineIndices;
    std::vector<SetupResult> lineResults;
};

// Fills rect (inside the target) with argb.
void FillRect(const RenderTarget& target, const Rect& rect, uint32_t argb);

// Rows [top, bottom) cut into bands bandRows high, counted from row 0: the bands' rows, band
// 0 the first that holds a row of them, each clipped to [top, bottom). The queue's drawing and
// its measure of work take the same bands.
struct QueuedBands {
    int32_t top = 0, bottom = 0, bandRows = 1;

    int32_t Count() const { return (bottom - 1) / bandRows - top / bandRows + 1; }
    void RowsOf(int32_t band, int32_t* from, int32_t* to) const {
        const int64_t y = (int64_t{top / bandRows} + band) * bandRows;
        *from = static_cast<int32_t>(std::max<int64_t>(y, top));
        *to = static_cast<int32_t>(std::min<int64_t>(y + bandRows, bottom));
    }
};

class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // clip is the part of the target that may be written (viewport within the target).
    // Each call returns false when the primitive was refused and nothing was drawn.
    bool DrawTriangle(const RenderTarget& target, const Rect& clip, const DrawState& state,
                      const TLVertex& v0, const TLVertex& v1, const TLVertex& v2, RasterPath path);
    // Two triangles (v0, v1, v2) and (v2, v1, v3), drawn in this order: the two halves of a
    // strip of four. Returns false when either half was refused.
    bool DrawQuad(const RenderTarget& target, const Rect& clip, const DrawState& state,
                  const TLVertex& v0, const TLVertex& v1, const TLVertex& v2, const TLVertex& v3,
                  RasterPath path);
    bool DrawLine(const RenderTarget& target, const Rect& clip, const DrawState& state,
                  const TLVertex& v0, const TLVertex& v1, RasterPath path);
    // The lines of a line list (indices two at a time), drawn one after another as DrawLine
    // draws them. Returns false when any was refused.
    bool DrawLineList(const RenderTarget& target, const Rect& clip, const DrawState& state,
                      const TLVertex* vertices, const uint16_t* indices, uint32_t indexCount,
                      RasterPath path);

    // Drawing put off, to be done a band of rows at a time. A primitive is set up when queued,
    // so the caller learns at once whether it was refused (the same answer as DrawTriangle and
    // DrawQuad give); DrawQueuedRows then draws rows [top, bottom) of everything queued, in
    // the order queued, each primitive clipped to those rows. A pixel sees the same operations
    // in the same order as when everything is drawn at once, so the picture is the same byte
    // for byte, while the rows of one band stay in cache through every layer of the frame.
    // The pixels of the textures in the queued states must stay as they are until DropQueue.
    bool QueueTriangle(const Rect& clip, const DrawState& state, const TLVertex& v0,
                       const TLVertex& v1, const TLVertex& v2, RasterPath path);
    bool QueueQuad(const Rect& clip, const DrawState& state, const TLVertex& v0, const TLVertex& v1,
                   const TLVertex& v2, const TLVertex& v3, RasterPath path);
    // Fills rect (inside the target) with argb.
    void QueueFill(const Rect& rect, uint32_t argb);
    // Queues a line list that DrawLineList would draw as grey lines added onto the picture and
    // of which it would surely refuse none (every position finite and within a million pixels,
    // every texture coordinate finite: a grey line's colour plane always fits). Each band sets
    // up the lines that may reach its rows itself, clipped to them, exactly as DrawLineList sets
    // them up: a line's part in a band lights the very pixels with the very greys the whole
    // line's walk lights there. Any other list queues nothing and answers false: it is drawn at
    // once, for its answer.
    bool QueueLineList(const RenderTarget& target, const DrawState& state, const Rect& clip,
                       const TLVertex* vertices, const uint16_t* indices, uint32_t indexCount,
                       RasterPath path);
    // The runs of queued lines to sort into bands for DrawQueuedRows: SortQueuedLines(run) for
    // each run below QueuedLineRuns(), in any order, on any thread, one run on a thread at a
    // time, before or while the rows are drawn (a band that meets a run not yet sorted looks at
    // every line of it rather than wait). bandRows: the height of the bands DrawQueuedRows will
    // mostly be asked for, counted from the first row (other rows cost a look at every line of
    // a run).
    int32_t QueuedLineRuns() const;
    void SortQueuedLines(int32_t run, int32_t bandRows);
    size_t QueuedCount() const;
    size_t QueuedLineCount() const;
    // About how many pixels the queued work writes, setting each piece up and starting it
    // counted as a few dozen more.
    int64_t QueuedPixels() const;
    // The same measure for each of these bands, in order (each piece of work's pixels taken as
    // spread evenly over its rows).
    void QueuedPixelsOfBands(const QueuedBands& bands, std::vector<int64_t>* pixels) const;

    // Whether queued triangles and quads may wait for the queue's drawing to be set up, when
    // their set-up surely takes them (so that the caller still learns the answer at once): the
    // threads that share the bands then share the set-ups too, each piece set up by the first
    // band that draws it.
    void DeferSetUps(bool defer) { deferSetUps_ = defer; }
    // The rows that queued work touches, [top, bottom); empty (top >= bottom) when none does.
    void QueuedRows(int32_t* top, int32_t* bottom) const;
    // Threads 0 .. workers - 1 may draw queued rows at once, each rows of its own: each gets
    // working rows of its own.
    void SetWorkers(int32_t workers);
    // Draws on thread worker (below the number set by SetWorkers; 0 when drawing alone).
    void DrawQueuedRows(const RenderTarget& target, int32_t top, int32_t bottom,
                        int32_t worker = 0);
    void DropQueue();

private:
    struct Queue;
    // Queues a triangle (v0, v1, v2) or a quad whose set-up surely takes it, its pixels within
    // box, to be set up when a band first draws it.
    bool QueueDeferred(bool quad, RasterPath path, const DrawState& state, const Rect& box,
                       const Rect& clip, const TLVertex& v0, const TLVertex& v1, const TLVertex& v2,
                       const TLVertex& v3);
    // Sets up, clipped to rows [top, bottom), the lines of queued run runIndex numbered in which
    // (count of them; which == nullptr: the run's first count, each looked at first for whether
    // it may reach the rows) into out, their records one after another; returns how many.
    int32_t SetUpLinesInRows(const RenderTarget& target, uint32_t runIndex, const uint16_t* which,
                             uint32_t count, int32_t top, int32_t bottom, SpanBuffers& scratch,
                             GreyLine* out);
    void DrawQueuedLines(const RenderTarget& target, const QueuedWork& w, int32_t top,
                         int32_t bottom, SpanBuffers& scratch);
    SpanBuffers& ScratchOf(int32_t worker);
    SpanBuffers scratch_;                     // for draws done at once, and thread 0's queued rows
    std::vector<SpanBuffers> workerScratch_;  // thread k's queued rows at k - 1
    std::unique_ptr<Queue> queue_;
    // A run of grey lines of a line list, and the set-up's answer for each of them; both only
    // grow, so that a frame of rain sets them up without allocating.
    std::vector<GreyLine> greyLines_;
    std::vector<SetupResult> greyResults_;
    bool deferSetUps_ = false;
};

}  // namespace platform::d3d
