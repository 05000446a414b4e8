/*
 * Releases and remakes the Direct3D renderer's objects around device loss and the full-screen
 * switch, and maps between the logical screen and the display in scaled full screen. The releases
 * give up the hooked transition tiles and glyph atlases and the image textures before the device
 * objects. The restore makes the DirectDraw object if needed, then the surfaces, depth buffer,
 * device, staging surface and, when scaled, the scale texture, and only after that fills the
 * textures again. Each failing step of RestoreD3DDevice ends in FailRestore, which leaves no
 * DirectDraw object behind. The full-screen state is read from the system flags on every call,
 * never kept.
 */
#include "graphics/d3d_device_loss.h"

#include <cmath>

#include "common/display_mode.h"
#include "common/main_window_link.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_setup.h"
#include "graphics/d3d_states.h"
#include "graphics/d3d_textures.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_textures.h"
#include "graphics/object_list.h"
#include "graphics/soft_renderer.h"

namespace engine {
namespace {

namespace d3d = platform::d3d;
using d3d::Result;

// Edge of the square video texture made at restore in scaled full screen; 1024 is at least both
// sides of the 800 x 600 logical screen.
constexpr uint32_t kScaleTextureEdge = 1024;

bool FullScreenNow() {
    return (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0;
}

bool ScaledFullScreen() {
    // RestoreD3DDevice clears the display option when the scale texture cannot be made, which
    // turns this false for the next attempt.
    return FullScreenNow() && g_dwDisplayOption.load() != 0;
}

bool HostDisplayMode() {
    return (g_dwGraphicsOptions & kGraphicsOptionHostDisplayMode) != 0;
}

// Does nothing to a null pointer and clears it, so a second call releases nothing twice.
void ReleaseDirectDraw() {
    if (g_pDirectDraw) g_pDirectDraw->Release();
    g_pDirectDraw = nullptr;
}

// A new DirectDraw object at the cooperative level of the current state; full screen also
// needs its display mode.
bool MakeDirectDraw() {
    // Any earlier object goes first, so repeated calls never leave two.
    ReleaseDirectDraw();
    if (d3d::DirectDraw::Create(&g_pDirectDraw) != Result::Ok) return false;
    if (!FullScreenNow()) {
        return g_pDirectDraw->SetCooperativeLevel(d3d::DisplayCoop::Normal) == Result::Ok;
    }
    // A failing SelectDisplayMode leaves g_pDirectDraw set; the callers release it.
    return g_pDirectDraw->SetCooperativeLevel(d3d::DisplayCoop::FullscreenExclusive) ==
               Result::Ok &&
           SelectDisplayMode();
}

// A null surface counts as not lost, so surfaces that the current mode does not make never report
// loss.
bool IsSurfaceLost(d3d::Surface* surface) {
    return surface && surface->IsLost() != Result::Ok;
}

// Always 0, so a failing step can return it directly.
uint32_t FailRestore() {
    ReleaseRendererObjects();
    if (FullScreenNow()) GiveDisplayBack();
    ReleaseDirectDraw();
    return 0;
}

}  // namespace

// With flag 0 only the renderer objects go. Otherwise, in full screen, DirectDraw restores the
// display mode itself when no DisplayMode object holds it, or else deleting that object brings the
// desktop's mode back after DirectDraw is released.
void ReleaseD3DDevice(uint32_t flag) {
    ReleaseRendererObjects();
    if (!flag) return;
    const bool full_screen = FullScreenNow();
    // Must come before ReleaseDirectDraw, which drops the object this call needs.
    if (full_screen && !g_pDisplayMode && g_pDirectDraw) g_pDirectDraw->RestoreDisplayMode();
    ReleaseDirectDraw();
    if (full_screen && g_pDisplayMode) {
        delete g_pDisplayMode;  // the desktop's mode comes back
        g_pDisplayMode = nullptr;
    }
}

void ReleaseD3DDeviceKeepDD() {
    ReleaseRendererObjects();
    if (HostDisplayMode()) ReleaseDirectDraw();
}

// Transition tiles go first here; the KeepDD variant releases them after the glyph atlases.
void ReleaseD3DResources(uint32_t flag) {
    CallHook(Hooks().release_transition_tiles);
    ReleaseAllImageTextures();
    CallHook(Hooks().release_glyph_atlases);
    ReleaseD3DDevice(flag);
}

void ReleaseD3DResourcesKeepDD() {
    ReleaseAllImageTextures();
    CallHook(Hooks().release_glyph_atlases);
    CallHook(Hooks().release_transition_tiles);
    ReleaseD3DDeviceKeepDD();
}

// 1 with a new DirectDraw object, 0 with none left at all.
uint32_t RecreateD3DDirectDraw() {
    if (MakeDirectDraw()) return 1;
    ReleaseDirectDraw();
    return 0;
}

// In host display mode a DisplayMode object sets the full-screen size and a window needs nothing;
// otherwise a new DirectDraw object takes the cooperative level of the new state. An existing
// DisplayMode object means the mode is already set.
uint32_t SwitchD3DDisplay() {
    if (FullScreenNow() && HostDisplayMode()) {
        if (g_pDisplayMode) return 1;
        g_pDisplayMode = new DisplayMode;
        // A mode the host refuses is a failure here, not only at the next restore.
        if (g_pDisplayMode->SetDisplayMode(kD3DScreenWidth, kD3DScreenHeight, 0) == 0) return 1;
        delete g_pDisplayMode;
        g_pDisplayMode = nullptr;
        ReleaseDirectDraw();
        return 0;
    }
    if (!FullScreenNow() && HostDisplayMode()) return 1;
    if (MakeDirectDraw()) return 1;
    ReleaseDirectDraw();
    return 0;
}

// The release with flag 1 undoes the old state's display before the bit is flipped. The switch's
// result is dropped; a restore later makes a missing DirectDraw object again.
void ToggleD3DFullscreen() {
    ReleaseD3DDevice(1);
    g_dwSystemFlags.fetch_xor(kSystemFlagFullScreen);
    SwitchD3DDisplay();
}

uint32_t RestoreD3DDevice() {
    // A restore takes the place of a device that still stands, as after a switch to full screen
    // made while the window lacked the focus, when the focus comes back: the new objects would
    // otherwise be made over the old ones, whose chain and depth buffer nothing then releases.
    ReleaseRendererObjects();
    // A DirectDraw object missing after a failed attempt or a failed switch is made anew here.
    if (!g_pDirectDraw && !RecreateD3DDirectDraw()) return 0;
    const bool full_screen = FullScreenNow();
    if (full_screen) {
        // The flip chain must also yield a back buffer; a window makes its own surfaces.
        if (!CreateFlipChain() || !g_pBackBuffer) return FailRestore();
    } else if (!CreateWindowSurfaces(false)) {
        return FailRestore();
    }
    if (g_pDirectDraw->GetDirect3D(&g_pDirect3D) != Result::Ok) return FailRestore();
    CreateZBuffer(g_dwDisplayWidth, g_dwDisplayHeight);
    if (!CreateDeviceOnBackBuffer()) return FailRestore();
    // The texture and blend mode remembered for the old device do not hold for the new one, so
    // both are reset before anything is drawn.
    ForgetD3DTexture();
    SetD3DBlendMode(-1);
    g_pD3DDevice->SetViewport(d3d::Viewport{0, 0, g_dwDisplayWidth, g_dwDisplayHeight, 0.0f, 1.0f});
    if (!CreateStagingSurface()) return FailRestore();
    // Outside scaled full screen the restore is complete here.
    if (!ScaledFullScreen()) return 1;
    g_pScaleTexture = CreateVideoTexture(kScaleTextureEdge, kScaleTextureEdge);
    if (g_pScaleTexture) return 1;
    // The next attempt makes a new DirectDraw object, which sets the plain 800 x 600 mode.
    g_dwDisplayOption.store(0);
    return FailRestore();
}

uint32_t RestoreD3DResources() {
    // A second attempt is made only when scaled; after a failed scale texture it runs with the
    // display option cleared, so unscaled, and stops at the unscaled exit.
    const int attempts = ScaledFullScreen() ? 2 : 1;
    bool restored = false;
    for (int i = 0; i < attempts && !restored; ++i) restored = RestoreD3DDevice() != 0;
    if (!restored) return 0;
    // The transition tiles, image textures and glyph atlases are filled in this order; any failure
    // returns 0 with the device itself still standing.
    if (!AskHook(Hooks().restore_transition_tiles, true)) return 0;
    if (!RestoreAllImageTextures()) return 0;
    return AskHook(Hooks().restore_glyph_atlases, true) ? 1 : 0;
}

uint32_t IsD3DSurfaceLost() {
    // A missing primary surface counts as lost; the other surfaces only when they exist.
    if (!g_pPrimarySurface || IsSurfaceLost(g_pPrimarySurface)) return 1;
    for (d3d::Surface* s : {g_pBackBuffer, g_pZBuffer, g_pStagingSurface, g_pScaleTexture}) {
        if (IsSurfaceLost(s)) return 1;
    }
    return 0;
}

// The checks stop at the first that reports loss.
uint32_t IsD3DLost() {
    return IsD3DSurfaceLost() || AskHook(Hooks().is_transition_tile_lost, false) ||
                   IsAnyImageTextureLost() || AskHook(Hooks().is_glyph_atlas_lost, false)
               ? 1
               : 0;
}

void ShutdownD3DGlyphs() {
    CallHook(Hooks().term_glyph_d3d);
}

// Each edge is scaled, offset and cut towards zero: with scale 1.5 and offset 40, a left of 100
// becomes 190.
void LogicalToScreenRect(RECT* rect) {
    if (!rect || !ScaledFullScreen()) return;
    rect->left = int32_t(float(rect->left) * g_fScaleX + g_fOffsetX);
    rect->right = int32_t(float(rect->right) * g_fScaleX + g_fOffsetX);
    rect->top = int32_t(float(rect->top) * g_fScaleY + g_fOffsetY);
    rect->bottom = int32_t(float(rect->bottom) * g_fScaleY + g_fOffsetY);
}

// The inverse for one point: with scale 1.5 and offset 40, a screen x of 190 becomes (190 - 40) /
// 1.5 = 100, and an x of 10 becomes -20, packed as 0xFFEC.
void ScreenToLogicalPoint(uint32_t* packed_point) {
    if (!packed_point || !ScaledFullScreen()) return;
    // A scale that never came from a display mode would divide by zero.
    if (!(g_fScaleX > 0.0f) || !(g_fScaleY > 0.0f)) return;
    const float x = float(*packed_point & 0xFFFFu), y = float(*packed_point >> 16);
    const auto lx = int32_t((x - g_fOffsetX) / g_fScaleX);
    const auto ly = int32_t((y - g_fOffsetY) / g_fScaleY);
    *packed_point = (uint32_t(lx) & 0xFFFFu) | (uint32_t(ly) << 16);
}

void GetScreenRectD3D(RECT* out) {
    if (!out) return;
    *out = RECT{0, 0, int32_t(kD3DScreenWidth), int32_t(kD3DScreenHeight)};
    LogicalToScreenRect(out);
}

// Null does nothing; the result is 1 in every case.
uint32_t RefreshObjectTextures(GraphicObject* object) {
    if (!object) return 1;
    for (uint32_t i = 0; i < object->child_count; ++i) RefreshObjectTextures(object->children[i]);
    RefreshImageTextures(object->image);
    return 1;
}

// The same order as RefreshObjectTextures for each registered object, skipping empty slots.
uint32_t RefreshAllObjectTextures() {
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        GraphicObject* object = g_apObjects[i];
        if (!object) continue;
        for (uint32_t c = 0; c < object->child_count; ++c) {
            RefreshObjectTextures(object->children[c]);
        }
        RefreshImageTextures(object->image);
    }
    return 1;
}

}  // namespace engine
