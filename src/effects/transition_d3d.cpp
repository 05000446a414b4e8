/*
 * Runs screen transitions on the Direct3D renderer from one shared state, which each start fills
 * with the type, duration and step count. For the types drawn from tiles, a start renders the
 * snapshot list and then the live list into the back buffer, and copies each into twelve 256 x 256
 * tile textures. A rule start instead reads both lists into two full-screen memory canvases, which
 * are mixed into the new tiles before every frame. Each step draws either a normal frame, with a
 * fade's colour object set to the time's alpha, or a frame built only from the tiles through
 * DrawTransitionType. After a device loss the tiles are made again and refilled at the next step,
 * and the end frees what the transition made and draws the live list.
 */
#include "effects/transition_d3d.h"

#include <algorithm>

#include "effects/transition_d3d_types.h"
#include "effects/transition_rule.h"
#include "effects/transition_types.h"
#include "graphics/canvas.h"
#include "graphics/compose.h"
#include "graphics/d3d_draw.h"
#include "graphics/d3d_frame.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_states.h"
#include "graphics/d3d_textures.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/clock.h"

namespace engine {

// Tile i sits at column i % 4 and row i / 4, so the twelve tiles cover 1024 x 768, and the right
// column and bottom row reach past an 800 x 600 screen.
TransitionTile g_aTransitionTiles[kTransitionTiles];
// Every loop over tiles is bounded by this count, so while it is 0 nothing is captured, checked,
// restored or drawn.
uint32_t g_nTransitionTiles;

namespace {

namespace d3d = platform::d3d;

constexpr float kHalfPixel = 0.5f;
constexpr int32_t kTilesPerRow = 4;
constexpr int32_t kFadeColourPriority = 24;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The running transition. The colour object of a fade is a registered object that the script
// may delete meanwhile, so it is kept by its id and found again each time.
struct TransitionStateD3D {
    // Holds a plain type, a fade bit combined with a type, or TRANSITION_RULE_IMAGE;
    // StepTransitionD3D and EndTransitionD3D switch on this value.
    uint32_t g_dwTransitionType = 0;
    uint32_t g_dwTransitionDuration = 0;
    // Filled by TransitionStepCount on a typed start and handed to ProgressOfStep at each step.
    int32_t g_dwTransitionSteps = 0;
    uint32_t colour_object_id = 0;
    GraphicObject* rule_object = nullptr;
    // Set and cleared only together with rule_object; the mix reads it as a full screen of pixels,
    // indexed like the rule canvases.
    const uint32_t* rule_pixels = nullptr;
    // Full-screen canvases that hold the snapshot list and the live list at a rule start; a later
    // rule start reuses them, and a rule's end or teardown frees them.
    DibCanvas* rule_old_screen = nullptr;
    DibCanvas* rule_new_screen = nullptr;
    // The tiles came back after a device loss and wait for their screens.
    bool capture_again = false;
};
TransitionStateD3D g_state;

bool Lost(const d3d::Surface* surface) {
    // Any result other than Ok counts as lost.
    return surface->IsLost() != d3d::Result::Ok;
}

// Takes the pointer by reference and nulls it, so releasing the same tile again does nothing.
void ReleaseSurface(d3d::Surface*& surface) {
    if (surface) surface->Release();
    surface = nullptr;
}

// Sets a tile's screen position and quad from its index: for i = 5, column 1 and row 1 give x = y
// = 256, and corner x values of 255.5 and 511.5.
void PlaceTile(uint32_t i) {
    TransitionTile& t = g_aTransitionTiles[i];
    t.x = kTransitionTileEdge * int32_t(i % kTilesPerRow);
    t.y = kTransitionTileEdge * int32_t(i / kTilesPerRow);
    const float x = float(t.x) - kHalfPixel, y = float(t.y) - kHalfPixel;
    const float e = float(kTransitionTileEdge);
    // The corner order is top-left, top-right, bottom-left, bottom-right; the draws pass quad[0],
    // quad[1], quad[4] and quad[6] as the quad's extent.
    const float quad[8] = {x, x + e, x, x + e, y, y, y + e, y + e};
    std::copy(quad, quad + 8, t.quad);
}

void ReleaseAllTiles() {
    for (TransitionTile& t : g_aTransitionTiles) {
        ReleaseSurface(t.old_screen);
        ReleaseSurface(t.new_screen);
    }
}

// The part of the screen a tile holds, in back-buffer pixels.
d3d::Rect ScreenPartOf(const TransitionTile& t) {
    // Clamped to the screen: the tile at x = 768 gives a part 32 pixels wide, and a tile at y =
    // 512 gives one 88 pixels high.
    return d3d::Rect{t.x, t.y, std::min(t.x + kTransitionTileEdge, kScreenWidth),
                     std::min(t.y + kTransitionTileEdge, kScreenHeight)};
}

// Copies what the back buffer holds into one screen's tiles; a copy that fails leaves the
// tile as it was.
void CopyBackBufferIntoTiles(bool old) {
    // Without a back buffer every tile keeps its earlier picture.
    if (!g_pBackBuffer) return;
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        TransitionTile& t = g_aTransitionTiles[i];
        d3d::Surface* tile = old ? t.old_screen : t.new_screen;
        if (!tile) continue;
        const d3d::Rect source = ScreenPartOf(t);
        // The part goes to the tile's top-left at its own size, so the texels past the screen's
        // edge stay as they were.
        const d3d::Rect destination{0, 0, source.right - source.left, source.bottom - source.top};
        // The result is not checked.
        tile->Blt(&destination, g_pBackBuffer, &source, 0);
    }
}

bool CapturesScreens(uint32_t type) {
    // Rule tiles are filled from the rule canvases at every frame instead of being copied from the
    // back buffer, so a rule start captures nothing into them.
    return IsTiledTransitionType(type) && type != TRANSITION_RULE_IMAGE;
}

GraphicObject* ColourObject() {
    // Looked up by id each time, so once the object is gone this gives null; an id of 0 means
    // there is no colour object.
    return g_state.colour_object_id ? FindGraphicObject(g_state.colour_object_id) : nullptr;
}

void DeleteColourObject() {
    // The id is cleared even when the object was already gone.
    if (GraphicObject* colour = ColourObject()) DeleteObject(colour);
    g_state.colour_object_id = 0;
}

void FreeRuleObject() {
    if (g_state.rule_object) DestroyGraphicObject(g_state.rule_object, true);
    g_state.rule_object = nullptr;
    g_state.rule_pixels = nullptr;
}

void FreeRuleScreens() {
    DestroyCanvas(g_state.rule_old_screen);
    DestroyCanvas(g_state.rule_new_screen);
    // Nulled so the next rule start makes new canvases.
    g_state.rule_old_screen = nullptr;
    g_state.rule_new_screen = nullptr;
}

// A start while another transition runs (a script's input handler may start one) first lets
// go of what that one made: its colour layer would otherwise stay on the screen for good.
void DropRunningTransitionObjects() {
    DeleteColourObject();
    FreeRuleObject();
}

// Before a rule frame, each new tile takes its block of the old screen with the new one mixed
// over it through the rule, written straight into the locked texture (the rest of a tile lies
// off the screen and is never shown). A tile that cannot be locked keeps what it showed.
void FillRuleTiles(uint32_t p255) {
    // Without both rule canvases and the rule's pixels, no tile changes and the frame shows
    // whatever the new tiles already held.
    if (!g_state.rule_old_screen || !g_state.rule_new_screen || !g_state.rule_pixels) return;
    // The canvases hold kScreenWidth 32-bit pixels to a row, so a row spans this many bytes.
    constexpr int32_t kScreenPitch = kScreenWidth * 4;
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        const d3d::Rect part = ScreenPartOf(t);
        d3d::LockedRect locked;
        // A tile whose lock fails is skipped without an Unlock.
        if (t.new_screen->Lock(&locked) != d3d::Result::Ok) continue;
        // Only a 32-bit texture that is at least one tile edge in each direction is written; any
        // other is unlocked unchanged.
        if (locked.format.bitCount == 32 && locked.width >= uint32_t(kTransitionTileEdge) &&
            locked.height >= uint32_t(kTransitionTileEdge)) {
            // The tile's first on-screen pixel in the canvases: for the tile at (256, 256) this is
            // 256 * kScreenWidth + 256.
            const size_t at = size_t(t.y) * kScreenWidth + size_t(t.x);
            // Width and height come from the on-screen part, so canvas reads stay inside the
            // screen while the tile's off-screen texels are left alone.
            RuleTransitionMix(reinterpret_cast<uint32_t*>(locked.bits), locked.pitch,
                              g_state.rule_old_screen->pixels + at, kScreenPitch,
                              g_state.rule_new_screen->pixels + at, g_state.rule_pixels + at,
                              kScreenPitch, part.right - part.left, part.bottom - part.top,
                              int32_t(p255));
        }
        // Unlocked whether or not the format check let the mix write.
        t.new_screen->Unlock();
    }
}

// Draws one list into the back buffer and reads it into a rule screen.
bool ReadListInto(DibCanvas* screen, bool live) {
    // The second argument picks the live list when true and the snapshot list when false, as in
    // CaptureTransitionScreens.
    RenderD3DFrame(false, live, false);
    // A nonzero result from ReadBackSurface counts as success; the canvas receives the whole
    // screen at kScreenWidth * 4 bytes a row.
    return ReadBackSurface(screen->pixels, g_pBackBuffer, 0, 0, kScreenWidth, kScreenHeight, 0, 0,
                           kScreenWidth * 4) != 0;
}

bool TilesUsable() {
    // Without a device, or with any counted tile missing or lost, the step draws nothing; with no
    // tiles made, only the device is checked.
    if (!g_pD3DDevice) return false;
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        if (!t.old_screen || !t.new_screen || Lost(t.old_screen) || Lost(t.new_screen)) {
            return false;
        }
    }
    return true;
}

// One frame of a typed or rule transition: only the captured screens are drawn, so the
// scene's animations stand still meanwhile.
void DrawTransitionFrame(const TransitionFrame& frame) {
    // The mix runs before the scene, so the new tiles show this step's progress when they are
    // drawn.
    if (frame.type == TRANSITION_RULE_IMAGE) FillRuleTiles(frame.progress.p255);
    if (TransitionTypeClears(frame.type)) {
        g_pD3DDevice->Clear(d3d::kClearTarget | d3d::kClearZBuffer, g_dwClearColor, 1.0f);
    }
    g_pD3DDevice->BeginScene();
    SetD3DBlendMode(21);
    DrawTransitionType(frame);
    DrawScaledFrame();
    // The last tile's texture is unbound so later drawing does not sample it.
    SetD3DTexture(nullptr);
    g_pD3DDevice->EndScene();
    ForgetD3DFrame();  // the back buffer holds a picture of no list
}

}  // namespace

// Makes both textures of every tile, the new one only after the old one; a failure at any tile
// releases all tiles, including those made before it.
bool CreateTransitionTiles() {
    for (uint32_t i = 0; i < kTransitionTiles; ++i) {
        TransitionTile& t = g_aTransitionTiles[i];
        t.old_screen = CreateVideoTexture(kTransitionTileEdge, kTransitionTileEdge);
        if (t.old_screen)
            t.new_screen = CreateVideoTexture(kTransitionTileEdge, kTransitionTileEdge);
        if (!t.old_screen || !t.new_screen) {
            // No tile is left half made: the count stays 0 and nothing is checked or drawn.
            ReleaseAllTiles();
            return false;
        }
        PlaceTile(i);
    }
    // The count becomes 12 only once every tile exists, and TilesUsable and every draw loop rely
    // on this.
    g_nTransitionTiles = kTransitionTiles;
    // These are forgotten, not freed; DestroyTransitionTiles is the call that frees them.
    g_state.colour_object_id = 0;
    g_state.rule_object = nullptr;
    g_state.rule_pixels = nullptr;
    g_state.rule_old_screen = nullptr;
    g_state.rule_new_screen = nullptr;
    return true;
}

void DestroyTransitionTiles() {
    // Frees the rule canvases, the fade's colour object and the rule object before the tiles, then
    // reports that no transition is running.
    FreeRuleScreens();
    DeleteColourObject();
    FreeRuleObject();
    ReleaseAllTiles();
    g_nTransitionTiles = 0;
    g_state.g_dwTransitionType = TRANSITION_NONE;
}

void ReleaseTransitionTiles() {
    // Only the textures go; the count and the state stay, so RestoreTransitionTiles, which loops
    // on the count, can make them again, and meanwhile TilesUsable keeps steps from drawing.
    ReleaseAllTiles();
}

bool IsTransitionTileLost() {
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        // A released (null) texture does not count as lost here, unlike in TilesUsable.
        if ((t.old_screen && Lost(t.old_screen)) || (t.new_screen && Lost(t.new_screen))) {
            return true;
        }
    }
    return false;
}

bool RestoreTransitionTiles() {
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        for (d3d::Surface** tile :
             {&g_aTransitionTiles[i].old_screen, &g_aTransitionTiles[i].new_screen}) {
            // A lost texture that cannot be restored is released, then made anew like a missing
            // one.
            if (*tile && Lost(*tile) && (*tile)->Restore() != d3d::Result::Ok) {
                ReleaseSurface(*tile);
            }
            if (!*tile) {
                *tile = CreateVideoTexture(kTransitionTileEdge, kTransitionTileEdge);
                // A creation failure stops at once, and the tiles after this one stay as they
                // were.
                if (!*tile) return false;
            }
        }
        PlaceTile(i);
    }
    // A typed transition goes on from screens drawn anew, once the pictures they show (the
    // image textures and the glyph atlases, restored after the tiles) are back: at its next
    // step.
    g_state.capture_again = true;
    return true;
}

void CaptureTransitionScreens(uint32_t type) {
    // Cleared for every type, so a fade or rule transition does not ask for a capture again at
    // each step.
    g_state.capture_again = false;
    if (!CapturesScreens(type)) return;
    // The old screen comes first, and each is copied before the next render overwrites the back
    // buffer.
    RenderD3DFrame(false, false, false);
    CopyBackBufferIntoTiles(true);
    RenderD3DFrame(false, true, false);
    CopyBackBufferIntoTiles(false);
}

uint32_t StartTransitionD3D(uint32_t type, uint32_t duration) {
    DropRunningTransitionObjects();
    g_state.g_dwTransitionType = type;
    g_state.g_dwTransitionDuration = duration;
    TransitionStepCount(type, &g_state.g_dwTransitionSteps);
    CaptureTransitionScreens(type);
    // The clock's milliseconds serve as the start time that is later handed to StepTransitionD3D.
    return platform::TimeMs();
}

namespace {

uint32_t StartFade(uint32_t type, uint32_t fade_bit, uint32_t duration, uint32_t colour) {
    DropRunningTransitionObjects();
    // The fade bit is or-ed into the type, and both the steps and the end switch on the combined
    // value.
    g_state.g_dwTransitionType = type | fade_bit;
    g_state.g_dwTransitionDuration = duration;
    // Only a cross fade makes the colour object; for other types no colour object is made.
    if (type == TRANSITION_CROSS_FADE) {
        // 0xFF000000 makes the colour itself opaque, and the object's alpha sets how much of it
        // shows.
        g_state.colour_object_id = AddColorObject(0, 0xFF000000u | colour, kFadeColourPriority, 0);
        const bool from_colour = fade_bit == TRANSITION_FADE_FROM_COLOR;
        // A fade from colour starts fully covered at 255 and a fade to colour starts clear at 0;
        // each step then moves the alpha the other way.
        SetObjectAlpha(ColourObject(), from_colour ? 255 : 0, 0);
    }
    return platform::TimeMs();
}

}  // namespace

uint32_t StartFadeFromColorD3D(uint32_t type, uint32_t duration, uint32_t colour) {
    return StartFade(type, TRANSITION_FADE_FROM_COLOR, duration, colour);
}

uint32_t StartFadeToColorD3D(uint32_t type, uint32_t duration, uint32_t colour) {
    return StartFade(type, TRANSITION_FADE_TO_COLOR, duration, colour);
}

uint32_t StartRuleTransitionD3D(const char* rule_name, uint32_t duration) {
    DropRunningTransitionObjects();
    const uint32_t* pixels = nullptr;
    GraphicObject* rule = LoadRuleImage(rule_name, &pixels);
    // On any failure this returns 0 with nothing kept and the type not set.
    if (!rule) return 0;
    // Canvases left from an earlier rule start are reused.
    if (!g_state.rule_old_screen) {
        g_state.rule_old_screen = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    }
    if (!g_state.rule_new_screen) {
        g_state.rule_new_screen = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    }
    if (!g_state.rule_old_screen || !g_state.rule_new_screen) {
        DestroyGraphicObject(rule, true);
        FreeRuleScreens();
        return 0;
    }
    g_state.rule_object = rule;
    g_state.rule_pixels = pixels;
    // The old screen comes from the snapshot list and the new one from the live list; the tiles
    // are filled from these at each frame.
    ReadListInto(g_state.rule_old_screen, false);
    ReadListInto(g_state.rule_new_screen, true);

    g_state.g_dwTransitionType = TRANSITION_RULE_IMAGE;
    g_state.g_dwTransitionDuration = duration;
    return platform::TimeMs();
}

uint32_t StepTransitionD3D(uint32_t start, uint32_t now) {
    // Unsigned subtraction keeps this right across a clock wrap: a start of 0xFFFFFFF0 and a now
    // of 0x10 give 32.
    const uint32_t elapsed = now - start;
    // The test is strictly greater, so a frame is still drawn at elapsed == duration, and a
    // duration of 0 draws one frame at elapsed 0.
    if (elapsed > g_state.g_dwTransitionDuration) return 1;
    // This check covers the fades too, so while tiles are lost or missing no frame is drawn at all
    // until the time runs out.
    if (!TilesUsable()) return 0;
    const uint32_t type = g_state.g_dwTransitionType;
    // After a device return, both screens are drawn anew before this frame uses them.
    if (g_state.capture_again) CaptureTransitionScreens(type);
    TransitionFrame frame;
    frame.type = type;
    frame.elapsed = elapsed;
    frame.duration = g_state.g_dwTransitionDuration;
    frame.progress = ProgressOfStep(elapsed, frame.duration, g_state.g_dwTransitionSteps);
    switch (type) {
        case TRANSITION_NONE:
        case TRANSITION_FADE_FROM_COLOR:
        case TRANSITION_FADE_TO_COLOR:
            RenderD3DFrame(true, true, true);
            return 0;
        case TRANSITION_FADE_FROM_COLOR | TRANSITION_CROSS_FADE:
            // From colour, the object fades out: p255 of 64 gives alpha 191.
            SetObjectAlpha(ColourObject(), 255 - int32_t(frame.progress.p255), 0);
            RenderD3DFrame(true, true, true);
            return 0;
        case TRANSITION_FADE_TO_COLOR | TRANSITION_CROSS_FADE:
            SetObjectAlpha(ColourObject(), int32_t(frame.progress.p255), 0);
            RenderD3DFrame(true, true, true);
            return 0;
        default:
            break;
    }
    // Types that are neither fades nor tiled draw nothing and still count as running.
    if (IsTiledTransitionType(type)) DrawTransitionFrame(frame);
    return 0;
}

void EndTransitionD3D() {
    const uint32_t type = g_state.g_dwTransitionType;
    if (type == (TRANSITION_FADE_FROM_COLOR | TRANSITION_CROSS_FADE) ||
        type == (TRANSITION_FADE_TO_COLOR | TRANSITION_CROSS_FADE)) {
        // The next normal frame shows the screen without the colour.
        DeleteColourObject();
    } else {
        // Every other type ends by drawing the live list; a rule's object and canvases are freed
        // first.
        if (type == TRANSITION_RULE_IMAGE) {
            FreeRuleObject();
            FreeRuleScreens();
        }
        RenderD3DFrame(false, true, true);
    }
    g_state.g_dwTransitionType = TRANSITION_NONE;
    // Cleared so that a later fade or rule transition never recaptures.
    g_state.capture_again = false;
}

uint32_t TransitionTypeD3D() {
    return g_state.g_dwTransitionType;
}

void DrawTransitionQuad(d3d::Surface* texture, float x0, float x1, float y0, float y1, float u0,
                        float u1, float v0, float v1, const uint32_t colours[4]) {
    // Writes the four shared vertices in strip order, so each call overwrites the previous quad's
    // vertices.
    d3d::TLVertex* v = g_TLVertices;
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
        v[k].x = xs[k];
        v[k].y = ys[k];
        v[k].diffuse = colours[k];
        v[k].u = us[k];
        v[k].v = vs[k];
    }
    SetD3DTexture(texture);
    g_pD3DDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleStrip, d3d::kFvfTLVertex,
                                       g_TLVertices, 4, g_awStripIndices, 4, 0);
}

void DrawTransitionTiles(bool old) {
    const uint32_t white[4] = {kOpaqueWhite, kOpaqueWhite, kOpaqueWhite, kOpaqueWhite};
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        // Each tile covers its whole quad, with texture coordinates from 0 to 1.
        DrawTransitionQuad(old ? t.old_screen : t.new_screen, t.quad[0], t.quad[1], t.quad[4],
                           t.quad[6], 0.0f, 1.0f, 0.0f, 1.0f, white);
    }
}

void DrawTransitionTilesOffset(int32_t x, int32_t y, const RECT& source, bool old) {
    const uint32_t white[4] = {kOpaqueWhite, kOpaqueWhite, kOpaqueWhite, kOpaqueWhite};
    // Offset from source to destination: source {100, 0, 400, 300} drawn at (0, 0) gives dx =
    // -100, so tile 0's part {100, 0, 256, 256} lands at x -0.5 to 155.5 with u from 100/256 to 1.
    const int32_t dx = x - source.left, dy = y - source.top;
    const float e = float(kTransitionTileEdge);
    for (uint32_t i = 0; i < g_nTransitionTiles; ++i) {
        const TransitionTile& t = g_aTransitionTiles[i];
        RECT part;
        const RECT tile{t.x, t.y, t.x + kTransitionTileEdge, t.y + kTransitionTileEdge};
        // Tiles that do not meet the source are skipped.
        if (!GetRectIntersection(tile, source, &part)) continue;
        DrawTransitionQuad(old ? t.old_screen : t.new_screen, float(part.left + dx) - kHalfPixel,
                           float(part.right + dx) - kHalfPixel, float(part.top + dy) - kHalfPixel,
                           float(part.bottom + dy) - kHalfPixel, float(part.left - t.x) / e,
                           float(part.right - t.x) / e, float(part.top - t.y) / e,
                           float(part.bottom - t.y) / e, white);
    }
}

void DrawNewTilesInRect(const RECT& area) {
    // The area is drawn where it lies, so the new screen shows through it in place.
    DrawTransitionTilesOffset(area.left, area.top, area, false);
}

}  // namespace engine
