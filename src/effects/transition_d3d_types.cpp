/*
 * Draws one frame of each tiled transition type from the tile textures, called through
 * DrawTransitionType inside the scene that DrawTransitionFrame opens. Most types first lay down
 * the whole old screen and then draw parts of the new screen over it as quads through
 * DrawTransitionQuad; per-vertex alpha carries the fades, gradients and soft edges. Zoom, slide
 * and wave place both screens themselves. The frame's progress gives p255, used as an alpha, and
 * pn, used as a position, and band areas, spiral blocks and slide parts come from
 * TransitionBandAreas, TransitionSpiralEntries and TransitionSlideParts.
 */
#include "effects/transition_d3d_types.h"

#include <algorithm>
#include <cmath>

#include "effects/transition_d3d.h"
#include "graphics/canvas.h"
#include "graphics/compose.h"
#include "graphics/d3d_draw.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_states.h"
#include "graphics/graphics_system.h"

namespace engine {

namespace {

namespace d3d = platform::d3d;

constexpr float kHalfPixel = 0.5f;
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kTileEdge = float(kTransitionTileEdge);

// Puts the alpha in the top byte: alpha 128 gives 0x80FFFFFF.
uint32_t WhiteWithAlpha(uint32_t alpha) {
    return alpha << 24 | kWhite;
}

void FillColours(uint32_t colours[4], uint32_t colour) {
    std::fill(colours, colours + 4, colour);
}

d3d::Surface* ScreenOf(const TransitionTile& t, bool old) {
    return old ? t.old_screen : t.new_screen;
}

// Every tile of one screen over its whole quad in one colour.
void DrawScreenInColour(bool old, uint32_t colour) {
    uint32_t colours[4];
    FillColours(colours, colour);
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        DrawTransitionQuad(ScreenOf(t, old), t.quad[0], t.quad[1], t.quad[4], t.quad[6], 0.0f, 1.0f,
                           0.0f, 1.0f, colours);
    }
}

void DrawCrossFade(const TransitionFrame& f) {
    DrawTransitionTiles(true);
    // The new screen is drawn over the old at alpha p255, so at 0 only the old screen shows.
    DrawScreenInColour(false, WhiteWithAlpha(f.progress.p255));
}

void DrawBands(const TransitionFrame& f) {
    DrawTransitionTiles(true);
    // Each band area of the new screen is drawn in place over the old one.
    for (const RECT& area : TransitionBandAreas(f.type, f.progress.pn)) DrawNewTilesInRect(area);
}

// Cells: each tile cut into 8 x 8 cells of 32 x 32, wiped in from their top (type 4) or left
// (type 5) edge with a soft gradient; the cells whose column + row is even in the first half
// of the time, the others in the second.
constexpr int32_t kCellsPerTile = 8;
// 256 / 8 gives 32-pixel cells, so cell edges line up with tile edges.
constexpr int32_t kCellEdge = kTransitionTileEdge / kCellsPerTile;

struct CellGradient {
    uint32_t leading, trailing;  // alphas
};

// q runs from 0 to 127 within a half: below 64 the leading edge rises by 4 while the trailing edge
// stays clear, and from 64 the leading edge is opaque while the trailing one rises, so q = 100
// gives 255 and 144.
CellGradient GradientAt(int32_t q) {
    if (q < 64) return {uint32_t(4 * q), 0};
    return {255, uint32_t(4 * (q - 64))};
}

// Cell (c, r) sits 32c and 32r from the tile's corner and samples the matching eighth of the
// texture: c = 3 gives u from 0.375 to 0.5.
void DrawCell(const TransitionTile& t, int32_t c, int32_t r, const uint32_t colours[4]) {
    const float x = float(t.x + kCellEdge * c) - kHalfPixel;
    const float y = float(t.y + kCellEdge * r) - kHalfPixel;
    const float n = float(kCellsPerTile);
    DrawTransitionQuad(t.new_screen, x, x + float(kCellEdge), y, y + float(kCellEdge), float(c) / n,
                       float(c + 1) / n, float(r) / n, float(r + 1) / n, colours);
}

// The cells of one parity class ((c, r) both even then both odd, or the odd sums) of every
// new tile in the given colours.
void DrawCells(bool even_sum, const uint32_t colours[4]) {
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        if (even_sum) {
            // The pass with first 0 draws the both-even cells and the pass with first 1 draws the
            // both-odd cells; together they make up the even sums.
            for (int32_t first : {0, 1}) {
                for (int32_t r = first; r < kCellsPerTile; r += 2) {
                    for (int32_t c = first; c < kCellsPerTile; c += 2) DrawCell(t, c, r, colours);
                }
            }
        } else {
            for (int32_t r = 0; r < kCellsPerTile; ++r) {
                // The first column flips with the row: row 0 starts at column 1 and row 1 at
                // column 0.
                for (int32_t c = 1 - r % 2; c < kCellsPerTile; c += 2) DrawCell(t, c, r, colours);
            }
        }
    }
}

void DrawCellTypes(const TransitionFrame& f) {
    DrawTransitionTiles(true);
    const int32_t p255 = int32_t(f.progress.p255);
    // The second half runs from 128 on, so p255 of 200 gives q = 72: leading 255, trailing 32.
    const bool second_half = p255 >= 128;
    const CellGradient g = GradientAt(second_half ? p255 - 128 : p255);
    const uint32_t lead = WhiteWithAlpha(g.leading), trail = WhiteWithAlpha(g.trailing);
    // Vertices: top-left, top-right, bottom-left, bottom-right.
    const uint32_t from_top[4] = {lead, lead, trail, trail};
    const uint32_t from_left[4] = {lead, trail, lead, trail};
    // Only the two cell types reach here, so any type other than from-top wipes in from the left.
    const uint32_t* gradient = f.type == TRANSITION_CELLS_FROM_TOP ? from_top : from_left;
    if (!second_half) {
        DrawCells(true, gradient);
        return;
    }
    uint32_t opaque[4];
    FillColours(opaque, kOpaqueWhite);
    // In the second half the first class stays fully shown while the other class wipes in over it.
    DrawCells(true, opaque);
    DrawCells(false, gradient);
}

// Zoom: one screen drawn whole, the other's tiles scaled about the centre and faded.
void DrawScaledScreen(bool old, float scale, uint32_t alpha) {
    uint32_t colours[4];
    FillColours(colours, WhiteWithAlpha(alpha));
    // Corners are scaled about the screen's centre while texture coordinates stay whole, so each
    // tile stretches as a unit.
    const float cx = float(kScreenWidth / 2), cy = float(kScreenHeight / 2);
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        DrawTransitionQuad(ScreenOf(t, old), (t.quad[0] - cx) * scale + cx,
                           (t.quad[1] - cx) * scale + cx, (t.quad[4] - cy) * scale + cy,
                           (t.quad[6] - cy) * scale + cy, 0.0f, 1.0f, 0.0f, 1.0f, colours);
    }
}

void DrawZoom(const TransitionFrame& f) {
    const uint32_t p255 = f.progress.p255;
    if (f.type == TRANSITION_ZOOM_OUT) {
        DrawTransitionTiles(false);
        // Zoom out draws the new screen whole and grows the old from scale 1 at p255 0 to 3.55 at
        // 255 while it fades out; zoom in shrinks the new screen from 3.55 to 1 while it fades in.
        DrawScaledScreen(true, float(p255 + 100) / 100.0f, 255 - p255);
    } else {
        DrawTransitionTiles(true);
        DrawScaledScreen(false, float(355 - p255) / 100.0f, p255);
    }
}

// Soft-edged wipes: the new screen opaque behind an edge 32 pixels wide across which its
// alpha falls by 8 per pixel, absent ahead of it. Worked out on one axis (x for types 8 and 9,
// y for 10 and 11), for one tile starting at `tile` on that axis.
struct WipePiece {
    int32_t from, to;  // screen positions on the axis
    uint32_t alpha_from, alpha_to;
};

uint32_t EdgeAlpha(int32_t distance) {
    // Gives eight per pixel of distance, clamped: 14 gives 112, 40 gives 255, and negative
    // distances give 0.
    return uint32_t(std::clamp(distance * 8, 0, 255));
}

// The edge moves forwards (types 8, 10): opaque before f - 32, nothing after f.
int32_t ForwardPieces(int32_t f, int32_t tile, WipePiece pieces[2]) {
    const int32_t end = tile + kTransitionTileEdge;
    const int32_t edge = f - kTransitionWipeEdge;
    if (edge > end) {
        pieces[0] = {tile, end, 255, 255};
        return 1;
    }
    // A tile wholly ahead of the front gets none of the new screen.
    if (tile > f) return 0;
    if (edge <= tile) {
        // The ramp starts before the tile: a tile at 256 with f = 270 gets 256 to 270, starting at
        // EdgeAlpha(14) = 112.
        pieces[0] = {tile, f, EdgeAlpha(f - tile), 0};
        return 1;
    }
    pieces[0] = {tile, edge, 255, 255};
    if (f <= end) {
        pieces[1] = {edge, f, 255, 0};
    } else {
        // The front is past the tile's end: a tile at 0 with f = 270 puts the edge at 238, and the
        // ramp ends at EdgeAlpha(14) = 112, the alpha it has at 256.
        pieces[1] = {edge, end, 255, EdgeAlpha(f - end)};
    }
    return 2;
}

// The edge moves backwards (types 9, 11): nothing before g, opaque after g + 32.
int32_t BackwardPieces(int32_t g, int32_t tile, WipePiece pieces[2]) {
    const int32_t end = tile + kTransitionTileEdge;
    const int32_t edge = g + kTransitionWipeEdge;
    if (edge < tile) {
        pieces[0] = {tile, end, 255, 255};
        return 1;
    }
    if (end < g) return 0;
    if (edge >= end) {
        // The ramp runs past the tile's end: a tile at 256 with g = 490 gets 490 to 512, rising to
        // EdgeAlpha(22) = 176.
        pieces[0] = {g, end, 0, EdgeAlpha(end - g)};
        return 1;
    }
    pieces[0] = {edge, end, 255, 255};
    if (g >= tile) {
        pieces[1] = {g, edge, 0, 255};
    } else {
        // The ramp starts before the tile: a tile at 256 with g = 240 gets 256 to 272, rising from
        // EdgeAlpha(16) = 128.
        pieces[1] = {tile, edge, EdgeAlpha(tile - g), 255};
    }
    return 2;
}

void DrawWipe(const TransitionFrame& f) {
    DrawTransitionTiles(true);
    const bool across = f.type == TRANSITION_WIPE_RIGHT || f.type == TRANSITION_WIPE_LEFT;
    const bool forward = f.type == TRANSITION_WIPE_RIGHT || f.type == TRANSITION_WIPE_DOWN;
    const int32_t steps = (across ? kScreenWidth : kScreenHeight) + kTransitionWipeEdge;
    // The front in pixels on the axis: forward it is pn itself, and backward it is the extent
    // minus pn, so a left wipe on an 800-wide screen with pn 100 puts the clear side of the edge
    // at 700.
    const int32_t front = forward ? f.progress.pn : steps - f.progress.pn - kTransitionWipeEdge;
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        const int32_t tile = across ? t.x : t.y;
        WipePiece pieces[2];
        const int32_t count =
            forward ? ForwardPieces(front, tile, pieces) : BackwardPieces(front, tile, pieces);
        for (int32_t k = 0; k < count; ++k) {
            const WipePiece& p = pieces[k];
            const float a0 = float(p.from) - kHalfPixel, a1 = float(p.to) - kHalfPixel;
            // Pieces map back to texture coordinates as fractions of the tile: 238 to 256 in the
            // tile at 0 gives about 0.93 to 1.
            const float t0 = float(p.from - tile) / kTileEdge, t1 = float(p.to - tile) / kTileEdge;
            const uint32_t c0 = WhiteWithAlpha(p.alpha_from), c1 = WhiteWithAlpha(p.alpha_to);
            if (across) {
                // Across, the left vertices take the piece's first alpha and the right ones its
                // second; down, the top and bottom vertices do.
                const uint32_t colours[4] = {c0, c1, c0, c1};
                DrawTransitionQuad(t.new_screen, a0, a1, t.quad[4], t.quad[6], t0, t1, 0.0f, 1.0f,
                                   colours);
            } else {
                const uint32_t colours[4] = {c0, c0, c1, c1};
                DrawTransitionQuad(t.new_screen, t.quad[0], t.quad[1], a0, a1, 0.0f, 1.0f, t0, t1,
                                   colours);
            }
        }
    }
}

void DrawSpiral(const TransitionFrame& f) {
    DrawTransitionTiles(true);
    if (!g_pSpiralBlocks) return;  // no table: the old screen stays until the end
    // Each entry indexes g_pSpiralBlocks, and its square of the new screen is drawn in place.
    for (int32_t k : TransitionSpiralEntries(f.type, f.progress.pn, g_nSpiralBlocks)) {
        const SpiralBlock& b = g_pSpiralBlocks[k];
        DrawNewTilesInRect(RECT{b.x, b.y, b.x + SPIRAL_BLOCK_SIZE, b.y + SPIRAL_BLOCK_SIZE});
    }
}

void DrawSlide(const TransitionFrame& f) {
    const SlideParts parts = TransitionSlideParts(f.type, f.progress.pn);
    // The old screen's part comes first, so the new one lies over it where they meet.
    DrawTransitionTilesOffset(parts.old_screen.x, parts.old_screen.y, parts.old_screen.source,
                              true);
    DrawTransitionTilesOffset(parts.new_screen.x, parts.new_screen.y, parts.new_screen.source,
                              false);
}

// Wave: each tile drawn as 256 one-pixel rows, shifted sideways by a sine whose amplitude
// grows on the old screen and dies away on the new one as it fades in.
constexpr uint32_t kWaveRows = kTransitionTileEdge;
// The phase advances 0.1 per row and once per 33 ms frame, and rows shift sideways by up to 200
// pixels.
constexpr float kWavePhaseStep = 0.1f;
constexpr uint32_t kWaveFrameMs = 33;
constexpr float kWaveAmplitude = 200.0f;

// Row j's line runs from the shifted x to one tile edge further and samples texture row j / 256;
// the old screen shifts with +sin, and the new one with -sin and its phase running the other way.
void DrawWaveTile(const TransitionTile& t, bool old, float amplitude, float phase, uint32_t alpha) {
    d3d::TLVertex* v = g_TLVertices;
    const uint32_t colour = WhiteWithAlpha(alpha);
    const float direction = old ? 1.0f : -1.0f;
    for (uint32_t j = 0; j < kWaveRows; ++j) {
        const float x = float(t.x) + direction * amplitude * SinF(phase) - kHalfPixel;
        const float y = float(t.y + int32_t(j)) - kHalfPixel;
        d3d::TLVertex& a = v[2 * j];
        d3d::TLVertex& b = v[2 * j + 1];
        a.x = x;
        b.x = x + kTileEdge;
        a.y = b.y = y;
        a.diffuse = b.diffuse = colour;
        a.u = 0.0f;
        b.u = 1.0f;
        a.v = b.v = float(j) / kTileEdge;
        phase += direction * kWavePhaseStep;
    }
    SetD3DTexture(ScreenOf(t, old));
    // All 256 rows go in one line-list draw of 512 vertices.
    g_pD3DDevice->DrawIndexedPrimitive(d3d::PrimitiveType::LineList, d3d::kFvfTLVertex,
                                       g_TLVertices, 2 * kWaveRows, g_awVertexIndices,
                                       2 * kWaveRows, 0);
}

void DrawWave(const TransitionFrame& f) {
    const uint32_t e = f.elapsed, d = f.duration;
    // Integer division moves the phase in whole frames: 100 ms gives k = 3.
    const float k = float(e / kWaveFrameMs);
    // A transition of no time counts as over: the new screen, still.
    const float old_amplitude = d == 0 ? kWaveAmplitude : float(e) * kWaveAmplitude / float(d);
    const float new_amplitude = d == 0 ? 0.0f : float(d - e) * kWaveAmplitude / float(d);
    const int32_t m = ShareOfDuration(510, e, d) - 255;
    // While m is negative the old screen stays opaque and the new one hidden; after that the old
    // fades out as 255 - m and the new fades in as m.
    const uint32_t old_alpha = m < 0 ? 255 : uint32_t(255 - m);
    const uint32_t new_alpha = m < 0 ? 0 : uint32_t(m);
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        // Offsetting by the tile's y makes the phase follow the screen row: row j of a tile at y
        // gets (k + y + j) * 0.1, which matches across tile boundaries, and the new screen's (k -
        // y - j) * 0.1 does likewise.
        DrawWaveTile(t, true, old_amplitude, (k + float(t.y)) * kWavePhaseStep, old_alpha);
    }
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        DrawWaveTile(t, false, new_amplitude, (k - float(t.y)) * kWavePhaseStep, new_alpha);
    }
}

}  // namespace

// True for the types a step draws from the tiles; leaving out the rule, these are also the types
// whose start captures the screens.
bool IsTiledTransitionType(uint32_t type) {
    return (type >= TRANSITION_CROSS_FADE && type <= TRANSITION_SPIRAL_OUT) ||
           (type >= TRANSITION_SLIDE_DOWN && type <= TRANSITION_SLIDE_LEFT) ||
           type == TRANSITION_WAVE || type == TRANSITION_ROWS_UP ||
           type == TRANSITION_COLUMNS_LEFT || type == TRANSITION_RULE_IMAGE;
}

// Only the wave, whose shifted rows leave parts of the screen uncovered, clears before its frame.
bool TransitionTypeClears(uint32_t type) {
    return type == TRANSITION_WAVE;
}

void DrawTransitionType(const TransitionFrame& f) {
    switch (f.type) {
        case TRANSITION_CROSS_FADE:
            DrawCrossFade(f);
            break;
        case TRANSITION_ROWS_DOWN:
        case TRANSITION_COLUMNS_RIGHT:
        case TRANSITION_ROWS_UP:
        case TRANSITION_COLUMNS_LEFT:
            DrawBands(f);
            break;
        case TRANSITION_CELLS_FROM_TOP:
        case TRANSITION_CELLS_FROM_LEFT:
            DrawCellTypes(f);
            break;
        case TRANSITION_ZOOM_OUT:
        case TRANSITION_ZOOM_IN:
            DrawZoom(f);
            break;
        case TRANSITION_WIPE_RIGHT:
        case TRANSITION_WIPE_LEFT:
        case TRANSITION_WIPE_DOWN:
        case TRANSITION_WIPE_UP:
            DrawWipe(f);
            break;
        case TRANSITION_SPIRAL_IN:
        case TRANSITION_SPIRAL_OUT:
            DrawSpiral(f);
            break;
        case TRANSITION_SLIDE_DOWN:
        case TRANSITION_SLIDE_UP:
        case TRANSITION_SLIDE_RIGHT:
        case TRANSITION_SLIDE_LEFT:
            DrawSlide(f);
            break;
        case TRANSITION_WAVE:
            DrawWave(f);
            break;
        case TRANSITION_RULE_IMAGE:
            // The rule mix is already in the new tiles, so they are drawn whole.
            DrawTransitionTiles(false);
            break;
        // Any other type draws nothing over what the back buffer holds.
        default:
            break;
    }
}

}  // namespace engine
