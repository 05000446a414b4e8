#include "graphics/soft_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "gamefiles/game_file.h"
#include "gamefiles/startup_config.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_files.h"
#include "graphics/object_list.h"
#include "graphics/pixel_scalers.h"
#include "graphics/soft_kernels.h"
#include "platform/d3d/device_host.h"
#include "platform/window/presenter.h"

namespace engine {

DibCanvas* g_pWindowCanvas;
uint32_t* g_adwMulTable;
DisplayMode* g_pDisplayMode;
uint32_t g_bSoftRendererUp;
int32_t g_iThumbWidth = 100;
int32_t g_iThumbHeight = 75;

namespace {

constexpr int32_t kCanvasPitch = kScreenWidth * 4;
// A zoomed copy larger than this is not made whole: a zoom from a script or an animation must
// not take the memory of the machine.
constexpr int64_t kMaxScaledSide = 8192;
constexpr int64_t kMaxScaledPixels = int64_t(4096) * 4096;

uint32_t g_bMMXPresent;
std::vector<uint32_t> g_shown;  // what the window shows
bool g_window_current = false;  // the presenter holds g_shown

// What the canvas holds. Each drawing into it counts a version; the window shows the version it
// was last handed, and a frame the window already shows is not handed over again.
uint32_t g_canvas_version = 1;
uint32_t g_presented_version = 0;
bool g_canvas_live = false;  // the canvas holds a whole frame of the live list

// Positions far off the screen all behave alike; keeping them in range keeps the integer
// arithmetic of the clip exact.
int64_t Trunc(float v) {
    if (!(v == v)) return 0;
    return int64_t(std::clamp(v, -1.0e9f, 1.0e9f));
}

bool IsZoomed(const GraphicObjectState& s) {
    return !(s.zoom_x == 100.0f && s.zoom_y == 100.0f);
}

platform::Presenter* WindowPresenter() {
    return g_pWindowCanvas ? static_cast<platform::Presenter*>(g_pWindowCanvas->bitmap) : nullptr;
}

void ShowWindowImage() {
    if (platform::Presenter* presenter = WindowPresenter()) {
        presenter->PresentFrame(g_shown.data(), kScreenWidth, kScreenHeight, kCanvasPitch);
        g_window_current = true;
    }
}

void FillMulTable() {
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) g_adwMulTable[a * 256 + b] = (a * b) >> 8;
    }
}

void FreeLiveScaled(GraphicObject* object) {
    GraphicObjectState& s = object->live;
    if (s.scaled_pixels && s.scaled_pixels != object->snapshot.scaled_pixels) {
        std::free(s.scaled_pixels);
    }
    s.scaled_pixels = nullptr;
}

// The top-left pixel of the shown part of the image.
const uint32_t* ShownPart(const GraphicObject* object) {
    const GraphicObjectState& s = object->live;
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(object->image) +
                                             int64_t(s.source_y) * object->pitch +
                                             int64_t(s.source_x) * 4);
}

bool GrowsX(const GraphicObjectState& s) {
    return s.zoom_x >= 100;
}
bool GrowsY(const GraphicObjectState& s) {
    return s.zoom_y >= 100;
}

// A zoomed copy this large is made whole, once per change of zoom or shown part; a larger one
// only as far as it shows on the screen, again at every move.
bool ScaledWhole(int64_t sw, int64_t sh) {
    return sw <= kMaxScaledSide && sh <= kMaxScaledSide && sw * sh <= kMaxScaledPixels;
}

// Where the zoomed copy stands: the zoom is about the centre.
void PlaceScaled(GraphicObjectState& s) {
    const float zx = s.zoom_x / 100, zy = s.zoom_y / 100;
    const float cx = s.centre_x, cy = s.centre_y;
    s.scaled_x = int32_t(Trunc(s.x + cx - cx * zx));
    s.scaled_y = int32_t(Trunc(s.y + cy - cy * zy));
}

// Copies the visible part of a zoom too large to copy whole; the visible rectangle then
// counts from the copy's corner.
void CopyVisibleScaledPart(GraphicObject* object) {
    GraphicObjectState& s = object->live;
    FreeLiveScaled(object);
    const RECT part{s.visible_left, s.visible_top, s.visible_right, s.visible_bottom};
    const int32_t w = part.right - part.left, h = part.bottom - part.top;
    if (w <= 0 || h <= 0 || !object->image) return;
    s.scaled_pixels = static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), 4));
    if (!s.scaled_pixels) return;
    ScalePixelsNearestPart(ShownPart(object), object->width, object->height, int32_t(object->pitch),
                           s.scaled_width, s.scaled_height, part, s.scaled_pixels, w * 4, GrowsX(s),
                           GrowsY(s));
    s.visible_left = s.visible_top = 0;
    s.visible_right = w;
    s.visible_bottom = h;
}

void ClipUnzoomed(GraphicObject* object) {
    GraphicObjectState& s = object->live;
    const RECT& src = s.source_rect;
    if (float(src.left) + s.x >= kScreenWidth || float(src.top) + s.y >= kScreenHeight ||
        float(src.right) + s.x <= 0 || float(src.bottom) + s.y <= 0 || src.left >= object->width ||
        src.top >= object->height || src.right < 1 || src.bottom < 1) {
        s.visible = 0;
        return;
    }
    s.visible = 1;
    const int64_t X = Trunc(s.x), Y = Trunc(s.y);
    const int64_t l = std::max(src.left, 0), t = std::max(src.top, 0);
    const int64_t r = std::min(src.right, object->width), b = std::min(src.bottom, object->height);
    const int64_t vl = X + l < 1 ? -X : l, vt = Y + t < 1 ? -Y : t;
    const int64_t vr = X + r < kScreenWidth ? r : kScreenWidth - X;
    const int64_t vb = Y + b < kScreenHeight ? b : kScreenHeight - Y;
    s.dest_x = int32_t(X + vl < 1 ? 0 : X + vl);
    s.dest_y = int32_t(Y + vt < 1 ? 0 : Y + vt);
    s.visible_left = int32_t(vl + s.source_x);
    s.visible_right = int32_t(vr + s.source_x);
    s.visible_top = int32_t(vt + s.source_y);
    s.visible_bottom = int32_t(vb + s.source_y);
}

void ClipZoomed(GraphicObject* object) {
    GraphicObjectState& s = object->live;
    // The copy follows the object's position, which may have changed alone.
    PlaceScaled(s);
    const float zx = s.zoom_x / 100, zy = s.zoom_y / 100;
    const RECT& src = s.source_rect;
    const int64_t L = Trunc(float(src.left) * zx), T = Trunc(float(src.top) * zy);
    const int64_t R = Trunc(float(src.right) * zx), B = Trunc(float(src.bottom) * zy);
    const int64_t SX = s.scaled_x, SY = s.scaled_y;
    const int64_t sw = s.scaled_width, sh = s.scaled_height;
    if (SX + L >= kScreenWidth || SY + T >= kScreenHeight || SX + R < 1 || SY + B < 1 || L >= sw ||
        T >= sh || R < 1 || B < 1) {
        s.visible = 0;
        return;
    }
    s.visible = 1;
    const int64_t l = std::max<int64_t>(L, 0), t = std::max<int64_t>(T, 0);
    const int64_t r = std::min(R, sw), b = std::min(B, sh);
    const int64_t vl = SX + l < 1 ? -SX : l, vt = SY + t < 1 ? -SY : t;
    const int64_t vr = SX + r >= kScreenWidth ? kScreenWidth - SX : r;
    const int64_t vb = SY + b >= kScreenHeight ? kScreenHeight - SY : b;
    s.dest_x = int32_t(std::max<int64_t>(SX + vl, 0));
    s.dest_y = int32_t(std::max<int64_t>(SY + vt, 0));
    s.visible_left = int32_t(vl);
    s.visible_top = int32_t(vt);
    s.visible_right = int32_t(vr);
    s.visible_bottom = int32_t(vb);
    if (!ScaledWhole(sw, sh)) CopyVisibleScaledPart(object);
}

void DrawChildren(GraphicObject* object, bool use_live_state, bool drawn_before) {
    for (uint32_t i = 0; i < object->child_count; ++i) {
        GraphicObject* child = object->children[i];
        if (child && ((child->inherit & kInheritDrawBefore) != 0) == drawn_before) {
            DrawObjectSoft(child, use_live_state);
        }
    }
}

// Draws the object itself; false when its drawing ends here (its later children included).
bool DrawOwnPixels(GraphicObject* object, const GraphicObjectState& s) {
    const bool zoomed = IsZoomed(s);
    if (zoomed && (s.scaled_width <= 0 || s.scaled_height <= 0)) return false;
    if (!s.visible || s.packed_colour == 0) return true;
    const uint32_t* source = zoomed ? s.scaled_pixels : static_cast<const uint32_t*>(object->image);
    const int32_t w = s.visible_right - s.visible_left, h = s.visible_bottom - s.visible_top;
    // A zoom copied only where it shows has rows of the visible width.
    const int32_t scaled_pitch = ScaledWhole(s.scaled_width, s.scaled_height) ? s.scaled_width : w;
    const int32_t pitch = zoomed ? scaled_pitch * 4 : int32_t(object->pitch);
    if (!source || w == 0 || h == 0) return false;
    SoftKernel kernel = SoftKernelOfBlend(object->blend);
    if (kernel && w > 0 && h > 0 && g_pWindowCanvas) {
        kernel(g_pWindowCanvas->pixels, s.dest_x, s.dest_y, w, h, kCanvasPitch, source,
               s.visible_left, s.visible_top, pitch, int32_t(s.packed_colour));
    }
    return true;
}

void DrawListUpTo(GraphicObject* const* list, uint32_t count, bool use_live_state,
                  int32_t below_priority) {
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i] && list[i]->priority < below_priority) DrawObjectSoft(list[i], use_live_state);
        if (list[i] && list[i]->priority >= below_priority) break;
    }
}

}  // namespace

uint32_t InitSoftRenderer(uint32_t full_screen) {
    if (g_bSoftRendererUp) TermSoftRenderer();
    if (full_screen) {
        g_pDisplayMode = new DisplayMode;
        if (g_pDisplayMode->SetDisplayMode(kScreenWidth, kScreenHeight, 0) != 0) {
            g_dwSystemFlags.fetch_and(~kSystemFlagFullScreen);
            delete g_pDisplayMode;
            g_pDisplayMode = nullptr;
        }
    }
    // Without a window (tests, a program run without one) the canvas is plain memory and
    // presenting shows nothing.
    g_pWindowCanvas = CreateWindowCanvas(platform::d3d::CurrentPresenter());
    if (!g_pWindowCanvas) g_pWindowCanvas = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    g_adwMulTable = static_cast<uint32_t*>(std::calloc(256 * 256, sizeof(uint32_t)));
    if (g_adwMulTable) FillMulTable();
    g_shown.assign(size_t(kScreenWidth) * kScreenHeight, 0);
    g_window_current = false;
    InvalidateSoftCanvas();
    g_bSoftRendererUp = 1;
    return 1;
}

void TermSoftRenderer() {
    CallHook(Hooks().term_glyph_soft);
    DestroyCanvas(g_pWindowCanvas);
    g_pWindowCanvas = nullptr;
    delete g_pDisplayMode;
    g_pDisplayMode = nullptr;
    std::free(g_adwMulTable);
    g_adwMulTable = nullptr;
    g_shown.clear();
    g_shown.shrink_to_fit();
    g_bSoftRendererUp = 0;
}

void ReleaseSoftDisplay(uint32_t flag) {
    g_window_current = false;  // the display changes: the next frame is handed over
    if (flag && (g_dwSystemFlags.load() & kSystemFlagFullScreen) && g_pDisplayMode) {
        g_pDisplayMode->RestoreDisplayMode();
    }
}

void RestoreSoftDisplay(uint32_t /*ignored*/, uint32_t flag) {
    if (!flag || !(g_dwSystemFlags.load() & kSystemFlagFullScreen)) return;
    if (!g_pDisplayMode) g_pDisplayMode = new DisplayMode;
    g_pDisplayMode->SetDisplayMode(kScreenWidth, kScreenHeight, 0);
}

void ToggleSoftFullscreen() {
    // The window is restyled by the caller; the saved setting and the display must say the
    // same, or the game and the next start would take the window for what it no longer is.
    ReleaseSoftDisplay(1);
    g_dwSystemFlags.fetch_xor(kSystemFlagFullScreen);
    RestoreSoftDisplay(0, 1);
}

uint32_t ComposeSoftScene(bool update, bool use_live_list) {
    GraphicObject* const* list = use_live_list ? g_apObjects : g_apSnapshotObjects;
    const uint32_t count = use_live_list ? g_nObjects : g_nSnapshotObjects;
    ClearCanvas(g_pWindowCanvas);
    if (update) {
        CallHook(Hooks().update_animations);
        CallHook(Hooks().update_text_reveal);
    }
    bool glyphs0 = false, glyphs1 = false;
    for (uint32_t i = 0; i < count; ++i) {
        GraphicObject* object = list[i];
        if (!object) continue;
        if (!glyphs0 && object->priority >= kLevelPriorityBand) {
            CallHook(Hooks().draw_glyphs_soft, 0, use_live_list);
            glyphs0 = true;
        }
        if (!glyphs1 && object->priority >= 2 * kLevelPriorityBand) {
            CallHook(Hooks().draw_glyphs_soft, 1, use_live_list);
            glyphs1 = true;
        }
        DrawObjectSoft(object, use_live_list);
    }
    if (!glyphs0) CallHook(Hooks().draw_glyphs_soft, 0, use_live_list);
    if (!glyphs1) CallHook(Hooks().draw_glyphs_soft, 1, use_live_list);
    ++g_canvas_version;
    g_canvas_live = use_live_list;
    return 1;
}

void InvalidateSoftCanvas() {
    ++g_canvas_version;
    g_canvas_live = false;
}

uint32_t HeldSoftFrameVersion() {
    return g_canvas_live && g_pWindowCanvas ? g_canvas_version : 0;
}

uint32_t DrawPriorityRangeSoft(int32_t from, int32_t to) {
    ClearCanvas(g_pWindowCanvas);
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        const uint32_t shown = kShowObject | kShowPriority;
        if (object->priority >= from && object->priority < to &&
            (object->live.show_bits & shown) == shown) {
            DrawObjectSoft(object, true);
        }
    }
    InvalidateSoftCanvas();
    return 1;
}

uint32_t ComposeSoftThumbnailScene() {
    InvalidateSoftCanvas();
    ClearCanvas(g_pWindowCanvas);
    CallHook(Hooks().update_animations);
    DrawListUpTo(g_apObjects, g_nObjects, true, kLevelPriorityBand);
    CallHook(Hooks().draw_glyphs_soft, 0, true);
    return 1;
}

void PresentSoftFrame() {
    if (!g_pWindowCanvas || g_shown.empty()) return;
    // A frame like the one the window shows is not handed over again: a game that waits with
    // a still picture costs the window nothing.
    if (g_window_current && g_presented_version == g_canvas_version) return;
    const size_t bytes = g_shown.size() * 4;
    if (g_window_current && std::memcmp(g_shown.data(), g_pWindowCanvas->pixels, bytes) == 0) {
        g_presented_version = g_canvas_version;
        return;
    }
    std::memcpy(g_shown.data(), g_pWindowCanvas->pixels, bytes);
    ShowWindowImage();
    g_presented_version = g_canvas_version;
}

void PresentSoftRect(uint32_t /*ignored*/, const RECT* r) {
    if (!g_pWindowCanvas || g_shown.empty() || !r) return;
    RECT part;
    if (!GetRectIntersection(*r, RECT{0, 0, kScreenWidth, kScreenHeight}, &part)) return;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        const size_t at = size_t(y) * kScreenWidth + size_t(part.left);
        std::memcpy(&g_shown[at], g_pWindowCanvas->pixels + at, size_t(part.right - part.left) * 4);
    }
    g_presented_version = 0;  // the window now shows parts of two frames
    ShowWindowImage();
}

const uint32_t* SoftWindowImage() {
    return g_shown.empty() ? nullptr : g_shown.data();
}

uint32_t SaveSoftThumbnail(const char* file_name) {
    if (!file_name || !g_pWindowCanvas) return 0;
    const int32_t w = g_iThumbWidth, h = g_iThumbHeight;
    if (!ThumbnailSizeFits(w, h)) return 0;
    // The thumbnail's picture is composed in the window canvas, which keeps the frame the
    // window shows: it is put back afterwards, so a repaint never shows the thumbnail scene.
    std::vector<uint32_t> frame(g_pWindowCanvas->pixels,
                                g_pWindowCanvas->pixels + size_t(kScreenWidth) * kScreenHeight);
    const bool live = g_canvas_live;
    const uint32_t version = g_canvas_version;
    ComposeSoftThumbnailScene();
    const uint32_t written =
        WriteThumbnailFile(file_name, g_pWindowCanvas->pixels, kCanvasPitch, w, h);
    std::memcpy(g_pWindowCanvas->pixels, frame.data(), frame.size() * 4);
    g_canvas_live = live;
    g_canvas_version = version;  // the very frame it held
    return written;
}

void DrawObjectSoft(GraphicObject* object, bool use_live_state) {
    if (!object) return;
    const GraphicObjectState& s = use_live_state ? object->live : object->snapshot;
    if (!IsStateDrawn(s)) return;
    DrawChildren(object, use_live_state, true);
    if (object->draw_kind != kDrawVertexList) {
        if (object->dirty & (kDirtyTransform | kDirtySource)) ScaleObjectSoft(object);
        if (object->dirty) ClipObjectSoft(object);
        object->dirty = 0;
        if (!DrawOwnPixels(object, s)) return;
    }
    DrawChildren(object, use_live_state, false);
}

void ScaleObjectSoft(GraphicObject* object) {
    if (!object) return;
    GraphicObjectState& s = object->live;
    if (!IsZoomed(s)) {
        FreeLiveScaled(object);
        ClipObjectSoft(object);
        object->dirty = 0;
        return;
    }
    const float zx = s.zoom_x / 100, zy = s.zoom_y / 100;
    const int64_t sw = Trunc(float(object->width) * zx), sh = Trunc(float(object->height) * zy);
    FreeLiveScaled(object);
    // No size (a zoom of 0 or below, a mirror): nothing to draw.
    if (sw <= 0 || sh <= 0 || !object->image) {
        s.scaled_width = s.scaled_height = 0;
        s.visible = 0;
        object->dirty = 0;
        return;
    }
    s.scaled_width = int32_t(sw);
    s.scaled_height = int32_t(sh);
    if (ScaledWhole(sw, sh)) {
        s.scaled_pixels = static_cast<uint32_t*>(std::calloc(size_t(sw + 1) * size_t(sh + 1), 4));
        if (!s.scaled_pixels) return;
        ScalePixelsNearest(ShownPart(object), object->width, object->height, int32_t(object->pitch),
                           s.scaled_pixels, int32_t(sw), int32_t(sh), int32_t(sw) * 4, GrowsX(s),
                           GrowsY(s));
    }
    ClipObjectSoft(object);
    object->dirty = 0;
}

void ClipObjectSoft(GraphicObject* object) {
    if (!object) return;
    if (IsZoomed(object->live)) {
        ClipZoomed(object);
    } else {
        ClipUnzoomed(object);
    }
}

uint32_t SoftReturnTrueA() {
    return 1;
}

uint32_t SoftReturnTrueB() {
    return 1;
}

void SoftDoNothing() {}

void DetectMMX() {
#if defined(__x86_64__) || defined(__i386__)
    g_bMMXPresent = __builtin_cpu_supports("mmx") ? 1 : 0;
#else
    g_bMMXPresent = 0;
#endif
}

uint32_t IsMMXPresent() {
    return g_bMMXPresent;
}

}  // namespace engine
