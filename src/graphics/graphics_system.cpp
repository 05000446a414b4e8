/*
 * Keeps the state of the running graphics: which renderer is up, whether graphics are up, the
 * hooks other layers install, the Direct3D back end in use and the spiral block order.
 * InitGraphics shuts down any running graphics and sets up the Direct3D or software renderer. It
 * then marks graphics up before drawing and presenting the first frame, and ShutdownGraphics tears
 * all of this down. Every other entry point asks D3DUp or SoftUp and forwards to that renderer, so
 * with graphics down they fall through to their default answers. DrawFrame and EndTransition both
 * end through FinishFrame.
 */
#include "graphics/graphics_system.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/main_window_link.h"
#include "graphics/d3d_back_end.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_cache.h"
#include "graphics/object_list.h"
#include "graphics/soft_renderer.h"
#include "graphics/still_frame.h"
#include "platform/os/clock.h"
#include "platform/text/sjis.h"
#include "platform/window/message_box.h"

namespace engine {

// The renderer asked for (RENDERER_D3D or RENDERER_SOFT) plus the RENDERER_FULL_SCREEN bit.
// InitGraphics stores it only after set-up, by which time StartDirect3D may have turned a Direct3D
// request into a software one.
uint32_t g_dwRenderer;
// Nonzero between a successful InitGraphics and ShutdownGraphics. SoftUp and D3DUp need it, so the
// renderer-forwarding entry points are inert while it is 0.
uint32_t g_bGraphicsUp;
SpiralBlock* g_pSpiralBlocks;
int32_t g_nSpiralBlocks;

namespace {

// One block per 100 x 100 cell: on the 800 x 600 screen that is 8 across by 6 down, 48 in all, so
// the spiral visits every cell once.
constexpr int32_t kSpiralBlocks = 48;

constexpr std::string_view kTextColourQuestion =
    "ご使用のグラフィックデバイスでは、画像の色が正常に出ない可能性があります。\r\n"
    "DirectXの使用を停止しますか？";

GraphicsHooks g_hooks;
Direct3DBackEnd g_standin_d3d;
Direct3DBackEnd* g_d3d = nullptr;

bool AskStopDirect3D(const char* caption) {
    // The question is converted from UTF-8 to code page 932 and shown as a Yes/No box owned by the
    // main window, run through CallOnUiThread. answer starts as kFailed, so a box that could not
    // be shown counts as No and Direct3D is kept.
    std::string text;
    platform::Utf8ToCp932(kTextColourQuestion, &text);
    const std::string title = caption ? caption : "";
    platform::MessageBoxResult answer = platform::MessageBoxResult::kFailed;
    CallOnUiThread("message-box", [&] {
        answer =
            platform::GetMessageBoxes().Show(text, title, platform::MessageBoxOwner::kMainWindow,
                                             platform::MessageBoxButtons::kYesNo);
    });
    return answer == platform::MessageBoxResult::kYes;
}

GraphicsStartupUi g_ui{AskStopDirect3D};

// Strips the full-screen bit. SoftUp and D3DUp compare the result against different renderer
// numbers, so at most one of them is true.
uint32_t RendererNumber() {
    return g_dwRenderer & ~RENDERER_FULL_SCREEN;
}

bool SoftUp() {
    return g_bGraphicsUp && RendererNumber() == RENDERER_SOFT;
}

bool D3DUp() {
    return g_bGraphicsUp && RendererNumber() == RENDERER_D3D;
}

// Walks the grid clockwise from the top-left, recording each block before moving. A heading runs
// until the next block would cross the bounds; then the side just walked is taken off the bounds
// (top, right, bottom or left moves in one block) and the walk steps onto the next heading. On 800
// x 600 the top row records x 0 to 700 at y 0; at x 700 top becomes 100 and y steps to 100. The
// right column then runs down to y 500, after which right becomes 700 and x steps to 600, and so
// on inwards.
void BuildSpiral() {
    g_nSpiralBlocks = kSpiralBlocks;
    g_pSpiralBlocks = static_cast<SpiralBlock*>(std::calloc(kSpiralBlocks, sizeof(SpiralBlock)));
    if (!g_pSpiralBlocks) return;
    int32_t left = 0, top = 0, right = kScreenWidth, bottom = kScreenHeight;
    int32_t x = 0, y = 0;
    enum { kRight, kDown, kLeft, kUp } heading = kRight;
    constexpr int32_t b = SPIRAL_BLOCK_SIZE;
    for (int32_t i = 0; i < kSpiralBlocks; ++i) {
        g_pSpiralBlocks[i] = SpiralBlock{x, y};
        switch (heading) {
            case kRight:
                if (x >= right - b) {
                    top += b;
                    y += b;
                    heading = kDown;
                } else {
                    x += b;
                }
                break;
            case kDown:
                if (y >= bottom - b) {
                    right -= b;
                    x -= b;
                    heading = kLeft;
                } else {
                    y += b;
                }
                break;
            case kLeft:
                if (x < left + b) {
                    bottom -= b;
                    y -= b;
                    heading = kUp;
                } else {
                    x -= b;
                }
                break;
            case kUp:
                if (y < top + b) {
                    left += b;
                    x += b;
                    heading = kRight;
                } else {
                    y -= b;
                }
                break;
        }
    }
}

// The end of every drawn frame: deleted objects freed, the snapshot taken, glyphs swept.
// The drawing of the renderer's target that holds a whole frame of the live list, 0 for none.
uint32_t HeldFrameVersion() {
    if (D3DUp()) return Direct3D().HeldFrameVersion();
    return SoftUp() ? HeldSoftFrameVersion() : 0;
}

// Shared by DrawFrame and EndTransition, so a frame ended by a transition is finished the same way
// as a drawn one. An unset sweep hook is skipped.
void FinishFrame() {
    PurgeDeletedObjects();
    SnapshotObjects();
    CallHook(Hooks().sweep_glyph_objects);
}

// Sets up the Direct3D renderer; false when start-up must report failure.
bool StartDirect3D(const char* caption, uint32_t* renderer) {
    // The renderer is taken by pointer because a No to Direct3D rewrites it to RENDERER_SOFT,
    // keeping the full-screen bit, and InitGraphics then takes its software branch.
    const bool full_screen = (*renderer & RENDERER_FULL_SCREEN) != 0;
    const uint32_t result = Direct3D().InitD3D(full_screen);
    if (result == kD3DFailed) return false;
    // The device started but failed the colour test. It is released before acting on the answer,
    // and built again only when the player keeps Direct3D.
    if (result == kD3DColoursWrong) {
        // An empty asker counts as No, keeping Direct3D.
        const bool stop = g_ui.ask_stop_direct3d && g_ui.ask_stop_direct3d(caption);
        Direct3D().ReleaseD3D();
        // The question may have sent a full-screen window to the task bar.
        RestoreMainWindow();
        if (stop) {
            *renderer = (*renderer & RENDERER_FULL_SCREEN) | RENDERER_SOFT;
            // The software renderer's full screen is always 800 x 600.
            g_dwDisplayOption.store(0);
            return true;
        }
        // The second set-up is not asked about again, but a device that cannot be set up at
        // all is not drawn on.
        if (Direct3D().InitD3D(full_screen) == kD3DFailed) return false;
    }
    // Direct3D starts the image store here; the software renderer starts it in InitGraphics
    // instead.
    InitGraphicBase();
    Direct3D().InitTLVertices();
    CallHook(Hooks().create_transition_tiles);
    return true;
}

}  // namespace

GraphicsHooks& Hooks() {
    return g_hooks;
}

// Copies the whole set, replacing every layer's hooks at once.
void InstallGraphicsHooks(const GraphicsHooks& hooks) {
    g_hooks = hooks;
}

void SetDirect3DBackEnd(Direct3DBackEnd* back_end) {
    g_d3d = back_end;
}

Direct3DBackEnd& Direct3D() {
    return g_d3d ? *g_d3d : g_standin_d3d;
}

void SetGraphicsStartupUi(const GraphicsStartupUi& ui) {
    g_ui = ui;
    // After this call g_ui.ask_stop_direct3d is never null, because an empty asker is replaced by
    // the message-box one.
    if (!g_ui.ask_stop_direct3d) g_ui.ask_stop_direct3d = AskStopDirect3D;
}

uint32_t InitGraphics(const char* caption, uint32_t renderer) {
    // Graphics already up are shut down first, so calling InitGraphics again switches renderer.
    if (g_bGraphicsUp) ShutdownGraphics();
    // Only a Direct3D failure returns 0. Graphics stay down, since nothing has been marked up yet.
    if ((renderer & ~RENDERER_FULL_SCREEN) == RENDERER_D3D && !StartDirect3D(caption, &renderer)) {
        return 0;
    }
    // This check follows the Direct3D branch so that a Direct3D request the player declined, now
    // RENDERER_SOFT, is set up here.
    if ((renderer & ~RENDERER_FULL_SCREEN) == RENDERER_SOFT) {
        DetectMMX();
        InitGraphicBase();
        InitSoftRenderer(renderer & RENDERER_FULL_SCREEN);
        CallHook(Hooks().create_transition_buffers);
    }
    ResetObjectLists();
    ForgetStillFrame();
    // Both globals must be set before DrawFrame and PresentToWindow below, which do nothing unless
    // D3DUp or SoftUp holds.
    g_bGraphicsUp = 1;
    g_dwRenderer = renderer;
    BuildSpiral();
    // Particles left from earlier sessions are cleared before the first frame is drawn and
    // presented.
    CallHook(Hooks().clear_all_particles);
    DrawFrame();
    PresentToWindow();
    return 1;
}

void ShutdownGraphics() {
    if (!g_bGraphicsUp) return;
    // Objects and particles are destroyed before any renderer resource is released. Each renderer
    // then takes down its transition resources, its glyph textures (Direct3D only), its image
    // store and its device or display.
    DestroyAllObjects();
    CallHook(Hooks().clear_particles);
    if (RendererNumber() == RENDERER_D3D) {
        CallHook(Hooks().destroy_transition_tiles);
        CallHook(Hooks().term_glyph_d3d);
        ShutdownImageStore();
        Direct3D().ReleaseD3D();
    } else if (RendererNumber() == RENDERER_SOFT) {
        CallHook(Hooks().destroy_transition_buffers);
        TermSoftRenderer();
        ShutdownImageStore();
    }
    // Counts, the still-frame record and the spiral are reset last, so a later InitGraphics starts
    // from nothing.
    g_nObjects = 0;
    g_nSnapshotObjects = 0;
    ForgetStillFrame();
    std::free(g_pSpiralBlocks);
    g_pSpiralBlocks = nullptr;
    g_bGraphicsUp = 0;
}

void ReleaseGraphicsDevice(uint32_t flag) {
    if (D3DUp()) Direct3D().ReleaseResources(flag);
    if (SoftUp()) ReleaseSoftDisplay(flag);
}

void ReleaseGraphicsDeviceKeepDD() {
    if (D3DUp()) Direct3D().ReleaseResourcesKeepDD();
}

uint32_t RestoreGraphicsDevice() {
    if (D3DUp()) return Direct3D().RestoreResources();
    // The software display always reports itself restored; 0 comes back only when graphics are
    // down.
    if (SoftUp()) {
        RestoreSoftDisplay(0, 1);
        return 1;
    }
    return 0;
}

uint32_t RecreateDirectDraw() {
    if (D3DUp()) return Direct3D().RecreateDirectDraw();
    // The software renderer has no DirectDraw to recreate, so it answers 1.
    return SoftUp() ? 1 : 0;
}

void ToggleFullscreen() {
    if (D3DUp()) Direct3D().ToggleFullscreen();
    if (SoftUp()) ToggleSoftFullscreen();
}

uint32_t IsGraphicsLost() {
    // Only the Direct3D device can be lost; the software renderer always answers 0.
    return D3DUp() ? Direct3D().IsLost() : 0;
}

void DrawFrame() {
    const bool direct3d = D3DUp();
    if (!direct3d && !SoftUp()) return;
    // A still picture is drawn once: the frame the renderer holds stands for this one while
    // nothing it draws has changed (still_frame.h).
    const bool kept = StillFrameHolds(HeldFrameVersion(), direct3d);
    // A kept frame skips drawing but still goes through FinishFrame, so deleted objects are purged
    // every frame.
    if (!kept) {
        if (direct3d) {
            Direct3D().RenderFrame(true, true, true);
        } else {
            ComposeSoftScene(true, true);
        }
    }
    FinishFrame();
    // The record is made once the frame is finished: the sweep and the purge change nothing
    // that a drawn frame shows.
    if (!kept) RememberDrawnFrame(HeldFrameVersion(), direct3d);
}

void DrawPriorityRange(int32_t from, int32_t to) {
    if (D3DUp()) Direct3D().DrawPriorityRange(from, to);
    if (SoftUp()) DrawPriorityRangeSoft(from, to);
}

void PresentToWindow() {
    // The full-screen choice comes from the system flags at present time, not from g_dwRenderer.
    if (D3DUp()) Direct3D().Present((g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0);
    if (SoftUp()) PresentSoftFrame();
}

bool PresentRectToWindow(const RECT* rect) {
    // A null rectangle, or graphics down, gives false. The software renderer always reports
    // success.
    if (!rect) return false;
    if (D3DUp()) return Direct3D().PresentRect(*rect);
    if (SoftUp()) {
        PresentSoftRect(0, rect);
        return true;
    }
    return false;
}

// Returns the start time in milliseconds: Direct3D's, the soft hook's or, with no hook, the
// current time, for which StepTransition answers 1 at once. Returns 0 when graphics are down.
uint32_t StartTransition(uint32_t type, uint32_t duration) {
    if (D3DUp()) return Direct3D().StartTransition(type, duration);
    if (!SoftUp()) return 0;
    InvalidateSoftCanvas();  // the transition draws into the canvas
    if (Hooks().start_transition_soft) return Hooks().start_transition_soft(type, duration);
    return platform::TimeMs();
}

uint32_t StartFadeFromColor(uint32_t type, uint32_t duration, uint32_t colour) {
    if (D3DUp()) return Direct3D().StartFadeFromColor(type, duration, colour);
    if (!SoftUp()) return 0;
    InvalidateSoftCanvas();  // the transition draws into the canvas
    if (Hooks().start_fade_from_color_soft) {
        return Hooks().start_fade_from_color_soft(type, duration, colour);
    }
    return platform::TimeMs();
}

uint32_t StartFadeToColor(uint32_t type, uint32_t duration, uint32_t colour) {
    if (D3DUp()) return Direct3D().StartFadeToColor(type, duration, colour);
    if (!SoftUp()) return 0;
    InvalidateSoftCanvas();  // the transition draws into the canvas
    if (Hooks().start_fade_to_color_soft) {
        return Hooks().start_fade_to_color_soft(type, duration, colour);
    }
    return platform::TimeMs();
}

uint32_t StartRuleTransition(const char* rule_name, uint32_t duration) {
    if (D3DUp()) return Direct3D().StartRuleTransition(rule_name, duration);
    if (!SoftUp()) return 0;
    InvalidateSoftCanvas();  // the transition draws into the canvas
    if (Hooks().start_rule_transition_soft) {
        return Hooks().start_rule_transition_soft(rule_name, duration);
    }
    return platform::TimeMs();
}

void EndTransition() {
    // With graphics down nothing runs, FinishFrame included; otherwise the frame is finished like
    // a drawn one.
    if (D3DUp()) {
        Direct3D().EndTransition();
    } else if (SoftUp()) {
        InvalidateSoftCanvas();
        // Without transitions the new screen is simply drawn.
        if (Hooks().end_transition_soft) {
            Hooks().end_transition_soft();
        } else {
            ComposeSoftScene(false, true);
        }
    } else {
        return;
    }
    FinishFrame();
}

uint32_t StepTransition(uint32_t start, uint32_t now) {
    // Answers 1 when graphics are down or the software renderer has no step hook; that is how an
    // empty hook acts as a transition already over. Only a hooked step invalidates the canvas.
    if (D3DUp()) return Direct3D().StepTransition(start, now);
    if (SoftUp() && Hooks().step_transition_soft) {
        InvalidateSoftCanvas();
        return Hooks().step_transition_soft(start, now);
    }
    return 1;
}

uint32_t SaveThumbnail(const char* file_name) {
    if (!file_name) return 0;
    uint32_t written = 0;
    if (D3DUp()) written = Direct3D().SaveThumbnail(file_name);
    if (SoftUp()) written = SaveSoftThumbnail(file_name);
    // Every slot loaded under this file name is retired, so the next load reads the new thumbnail
    // rather than a cached copy.
    if (written) InvalidateCachedImage(file_name);
    return written;
}

void GetScreenFrameSize(int32_t* width, int32_t* height) {
    // Both outputs are required. The screen size is the default, and only Direct3D may replace it.
    if (!width || !height) return;
    *width = kScreenWidth;
    *height = kScreenHeight;
    if (D3DUp()) Direct3D().GetFrameSize(width, height);
}

void GetScreenRect(RECT* out) {
    // With graphics down, *out is left as it was.
    if (!out) return;
    if (D3DUp()) Direct3D().GetScreenRect(out);
    // The software renderer's picture is the window's whole client area.
    if (SoftUp()) *out = RECT{0, 0, kScreenWidth, kScreenHeight};
}

}  // namespace engine
