#include "graphics/d3d_frame.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "gamefiles/game_file.h"
#include "gamefiles/startup_config.h"
#include "graphics/d3d_draw.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_states.h"
#include "graphics/d3d_textures.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_files.h"
#include "graphics/object_list.h"
#include "graphics/pixel_scalers.h"
#include "graphics/soft_renderer.h"
#include "platform/d3d/device_context.h"

namespace engine {
namespace {

namespace d3d = platform::d3d;
using d3d::Result;

constexpr int32_t kScreenPitch = int32_t(kD3DScreenWidth) * 4;
constexpr int32_t kFirstLevelEnd = 30;
const uint16_t g_awScaleQuadIndices[4] = {0, 1, 2, 3};

bool Lost(d3d::Surface* surface) {
    return surface && surface->IsLost() != Result::Ok;
}

// What the back buffer holds: every drawing into it counts a version, and the window shows the
// version it was last handed; a frame the window already shows is not handed over again, so a
// game that waits with a still picture costs nothing.
struct KeptFrame {
    bool live = false;  // the back buffer holds a whole frame of the live list
    bool scaled = false;
    uint32_t version = 1;  // counts every drawing into the back buffer
    uint32_t presented = 0;
};
KeptFrame g_kept;

// A frame drawn again but no different is not handed over: the window already shows it.
// Handing a frame over copies the back buffer into the primary surface, which keeps it, so the
// primary is what the next frame is compared with and no copy of the frame is kept besides.
// False until a frame has been handed over, and once the window must be given the next one
// whatever it holds.
bool g_primary_holds_presented = false;

// True when the back buffer holds what was last handed over.
bool SameAsPresented() {
    if (!g_primary_holds_presented || !g_pPrimarySurface->Usable()) return false;
    const uint8_t* shown = g_pPrimarySurface->Bits();
    const int32_t shown_pitch = g_pPrimarySurface->Pitch();
    d3d::LockedRect locked;
    if (g_pBackBuffer->Lock(&locked) != Result::Ok) return false;
    const size_t row = size_t(locked.width) * (locked.format.bitCount / 8);
    bool same = shown != nullptr && g_pPrimarySurface->Width() >= locked.width &&
                g_pPrimarySurface->Height() >= locked.height &&
                g_pPrimarySurface->Format().bitCount == locked.format.bitCount;
    for (uint32_t y = 0; same && y < locked.height; ++y) {
        same = std::memcmp(shown + int64_t(y) * shown_pitch,
                           locked.bits + int64_t(y) * locked.pitch, row) == 0;
    }
    g_pBackBuffer->Unlock();
    return same;
}

void ClearTarget(uint32_t colour) {
    g_pD3DDevice->Clear(d3d::kClearTarget | d3d::kClearZBuffer, colour, 1.0f);
}

// The priority bands of a frame, each closed by the passes of the other subsystems.
struct Band {
    int32_t below;
    void (*pass)(bool use_live);
};

void WeatherBack(bool) {
    CallHook(Hooks().draw_weather, 0);
}
void WeatherFront(bool) {
    CallHook(Hooks().draw_weather, 1);
}
void GlyphsOfLevel0(bool use_live) {
    CallHook(Hooks().draw_glyphs_d3d, 0, use_live);
}
void GlyphsOfLevel1(bool use_live) {
    CallHook(Hooks().draw_glyphs_d3d, 1, use_live);
}

constexpr Band kBands[] = {
    {4, WeatherBack}, {8, WeatherFront}, {30, GlyphsOfLevel0}, {60, GlyphsOfLevel1}};

// The 800 x 600 frame of the back buffer, or back into it.
bool CopyFrameOut(std::vector<uint32_t>* frame) {
    frame->resize(size_t(kD3DScreenWidth) * kD3DScreenHeight);
    return ReadBackSurface(frame->data(), g_pBackBuffer, 0, 0, kD3DScreenWidth, kD3DScreenHeight, 0,
                           0, kScreenPitch) != 0;
}

void CopyFrameIn(const std::vector<uint32_t>& frame) {
    UploadByLock(frame.data(), g_pBackBuffer, 0, 0, kD3DScreenWidth, kD3DScreenHeight, 0, 0,
                 kScreenPitch, 0);
}

// The window's part of the back buffer copied by the drawing contexts.
bool CopyRectByContexts(const RECT& r) {
    d3d::DeviceContext* window = nullptr;
    if (d3d::GetWindowDC(&window) != Result::Ok) return false;
    d3d::DeviceContext* surface = nullptr;
    bool copied = false;
    if (d3d::GetSurfaceDC(g_pBackBuffer, &surface) == Result::Ok) {
        copied = d3d::BitBlt(window, r.left, r.top, r.right - r.left, r.bottom - r.top, surface,
                             r.left, r.top) == Result::Ok;
        d3d::ReleaseSurfaceDC(g_pBackBuffer, surface);
    }
    d3d::ReleaseWindowDC(window);
    return copied;
}

}  // namespace

void BeginD3DFrame() {
    if (!g_pD3DDevice) return;
    ClearTarget(g_dwClearColor);
    g_pD3DDevice->BeginScene();
}

void EndD3DFrame() {
    if (g_pD3DDevice) g_pD3DDevice->EndScene();
}

uint32_t SetFrameClearColor(uint32_t colour) {
    g_dwClearColor = colour;
    return colour;
}

uint32_t RenderD3DFrame(bool update, bool use_live, bool scaled) {
    if (update) {
        CallHook(Hooks().update_animations);
        CallHook(Hooks().update_text_reveal);
        CallHook(Hooks().update_weather);
    }
    g_bFrameUpdate = update ? 1 : 0;
    const bool drawn = g_pD3DDevice && g_pPrimarySurface && !Lost(g_pPrimarySurface);
    BeginD3DFrame();
    const uint32_t result = ComposeD3DScene(use_live, scaled);
    EndD3DFrame();
    ForgetD3DFrame();
    g_kept.live = use_live && drawn;
    g_kept.scaled = scaled;
    return result;
}

void ForgetD3DFrame() {
    g_kept.live = false;
    ++g_kept.version;
}

uint32_t HeldD3DFrameVersion() {
    const bool held = g_kept.live && g_kept.scaled && g_pBackBuffer && !Lost(g_pBackBuffer) &&
                      !Lost(g_pPrimarySurface);
    return held ? g_kept.version : 0;
}

void ForgetPresentedFrame() {
    g_primary_holds_presented = false;
    ForgetD3DFrame();
}

uint32_t ComposeD3DScene(bool use_live, bool scaled) {
    if (!g_pD3DDevice || !g_pPrimarySurface) return 0;
    if (Lost(g_pPrimarySurface)) return 1;
    GraphicObject* const* list = use_live ? g_apObjects : g_apSnapshotObjects;
    const uint32_t count = use_live ? g_nObjects : g_nSnapshotObjects;
    uint32_t i = 0;
    for (const Band& band : kBands) {
        for (; i < count && list[i] && list[i]->priority < band.below; ++i) {
            DrawObjectD3D(list[i], use_live);
        }
        band.pass(use_live);
    }
    for (; i < count; ++i) {
        if (list[i]) DrawObjectD3D(list[i], use_live);
    }
    if (scaled) DrawScaledFrame();
    SetD3DTexture(nullptr);
    return 1;
}

void DrawScaledFrame() {
    if (!g_pD3DDevice || !(g_dwSystemFlags.load() & kSystemFlagFullScreen) ||
        g_dwDisplayOption.load() == 0) {
        return;
    }
    if (g_pScaleTexture) {
        const d3d::Rect picture{0, 0, int32_t(kD3DScreenWidth), int32_t(kD3DScreenHeight)};
        g_pScaleTexture->Blt(&picture, g_pBackBuffer, &picture, 0);
        SetD3DBlendMode(22);
        SetD3DTexture(g_pScaleTexture);
        g_pD3DDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleStrip, d3d::kFvfTLVertex,
                                           g_ScaleQuad, 4, g_awScaleQuadIndices, 4, 0);
    }
    if (g_fOffsetX != 0.0f || g_fOffsetY != 0.0f) {
        SetD3DBlendMode(11);
        SetD3DTexture(nullptr);
        g_pD3DDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfTLVertex,
                                           g_LetterboxBars, 8, g_awBarIndices, 12, 0);
    }
}

uint32_t DrawPriorityRangeD3D(int32_t from, int32_t to) {
    if (!g_pD3DDevice) return 0;
    if (Lost(g_pPrimarySurface)) return 1;
    ForgetD3DFrame();
    ClearTarget(0);
    g_pD3DDevice->BeginScene();
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        if (object && object->priority >= from && object->priority < to) {
            DrawObjectD3D(object, true);
        }
    }
    // Like every frame, the range leaves no texture bound.
    SetD3DTexture(nullptr);
    g_pD3DDevice->EndScene();
    return 1;
}

uint32_t ComposeThumbnailD3D(int32_t width, int32_t height) {
    if (!g_pD3DDevice) return 0;
    if (Lost(g_pPrimarySurface)) return 1;
    if (!ThumbnailSizeFits(width, height)) return 0;
    ForgetD3DFrame();
    ClearTarget(0);
    const float scale_x = float(kD3DScreenWidth) / float(width);
    const float scale_y = float(kD3DScreenHeight) / float(height);
    g_pD3DDevice->BeginScene();
    const uint32_t shown = kShowObject | kShowPriority;
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        if (!object) continue;
        if (object->priority >= kFirstLevelEnd) break;
        if ((object->live.show_bits & shown) != shown || IsObjectDeleted(object)) continue;
        if (object->thumb_name[0]) {
            DrawObjectThumbD3D(object, scale_x, scale_y);
        } else {
            DrawObjectD3D(object, true);
        }
    }
    CallHook(Hooks().draw_glyphs_d3d, 0, true);
    SetD3DTexture(nullptr);
    g_pD3DDevice->EndScene();
    return 1;
}

uint32_t SaveThumbnailD3D(const char* file_name) {
    const int32_t w = g_iThumbWidth, h = g_iThumbHeight;
    if (!file_name || !g_pD3DDevice || !g_pBackBuffer || !ThumbnailSizeFits(w, h)) return 0;
    // The back buffer keeps the frame the window shows; a repaint after the thumbnail must
    // not show the thumbnail's scene, so the frame is put back.
    std::vector<uint32_t> frame, scene;
    const bool kept = CopyFrameOut(&frame);
    ComposeThumbnailD3D(w, h);
    scene.resize(size_t(kD3DScreenWidth) * kD3DScreenHeight);
    const bool read = ReadBackSurfaceOpaque(scene.data(), g_pBackBuffer, 0, 0, kD3DScreenWidth,
                                            kD3DScreenHeight, 0, 0, kScreenPitch) != 0;
    if (kept) CopyFrameIn(frame);
    if (!read) return 0;
    return WriteThumbnailFile(file_name, scene.data(), kScreenPitch, w, h);
}

void PresentD3D(uint32_t full_screen) {
    if (!g_pPrimarySurface || g_kept.presented == g_kept.version) return;
    if (!g_pBackBuffer || Lost(g_pPrimarySurface) || Lost(g_pBackBuffer)) return;
    if (SameAsPresented()) {
        g_kept.presented = g_kept.version;
        return;
    }
    Result shown;
    if (full_screen) {
        g_pDirectDraw->WaitForVerticalBlank();
        shown = g_pPrimarySurface->Flip(d3d::kWait);
    } else {
        // The primary's coordinates are the client area's: the window's origin is (0, 0).
        const d3d::Rect picture{0, 0, int32_t(kD3DScreenWidth), int32_t(kD3DScreenHeight)};
        shown = g_pPrimarySurface->Blt(&picture, g_pBackBuffer, &picture, d3d::kWait);
    }
    // Not shown after all: the next frame is handed over whatever it holds.
    g_primary_holds_presented = shown == Result::Ok;
    if (shown == Result::Ok) g_kept.presented = g_kept.version;
}

bool PresentRectD3D(uint32_t full_screen, const RECT* rect) {
    if (full_screen) return true;  // the next flip shows everything
    if (!rect || !g_pPrimarySurface || !g_pBackBuffer) return false;
    if (Lost(g_pPrimarySurface) || Lost(g_pBackBuffer)) return false;
    const d3d::Rect r{rect->left, rect->top, rect->right, rect->bottom};
    if (g_pPrimarySurface->Blt(&r, g_pBackBuffer, &r, d3d::kWait) == Result::Ok) return true;
    // The blit may be refused while the primary is not ours to write; the window's drawing
    // context still takes the copy.
    if (CopyRectByContexts(*rect)) return true;
    // Neither copy reached the window, but the device is not lost (that fails above), so
    // making it anew would mend nothing and would cost a restore on every repaint. The repaint
    // is not dropped: the window counts as not showing the frame, and the next present hands
    // the whole frame over.
    g_primary_holds_presented = false;
    g_kept.presented = g_kept.version - 1;
    return true;
}

}  // namespace engine
