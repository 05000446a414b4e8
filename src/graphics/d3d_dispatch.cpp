/*
 * Puts the renderer's functions behind the Direct3DBackEnd interface: one static Direct3DRenderer
 * forwards each virtual call, turning bools into 0 or 1 where the functions take integers.
 * Transitions go to the effects layer's hooks when they are set; without a hook a start returns
 * the current clock and a step reports the transition over. InstallDirect3DRenderer makes this
 * object the one the Direct3D() dispatch returns.
 */
#include "graphics/d3d_dispatch.h"

#include "common/main_window_link.h"
#include "graphics/d3d_device_loss.h"
#include "graphics/d3d_draw.h"
#include "graphics/d3d_frame.h"
#include "graphics/d3d_geometry.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_setup.h"
#include "graphics/d3d_textures.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "platform/os/clock.h"

namespace engine {
namespace {

// Read afresh on each call, like the one in the device-loss code.
bool FullScreenNow() {
    return (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0;
}

class Direct3DRenderer final : public Direct3DBackEnd {
public:
    uint32_t InitD3D(bool full_screen) override { return engine::InitD3D(full_screen ? 1 : 0); }
    void ReleaseD3D() override { engine::ReleaseD3D(); }
    void InitTLVertices() override { engine::InitTLVertices(); }

    void ReleaseResources(uint32_t flag) override { ReleaseD3DResources(flag); }
    void ReleaseResourcesKeepDD() override { ReleaseD3DResourcesKeepDD(); }
    uint32_t RestoreResources() override { return RestoreD3DResources(); }
    uint32_t RecreateDirectDraw() override { return RecreateD3DDirectDraw(); }
    void ToggleFullscreen() override { ToggleD3DFullscreen(); }
    uint32_t IsLost() override { return IsD3DLost(); }

    void RenderFrame(bool update, bool live_list, bool scaled_copy) override {
        RenderD3DFrame(update, live_list, scaled_copy);
    }
    uint32_t HeldFrameVersion() override { return HeldD3DFrameVersion(); }
    void DrawPriorityRange(int32_t from, int32_t to) override { DrawPriorityRangeD3D(from, to); }
    void Present(bool full_screen) override { PresentD3D(full_screen ? 1 : 0); }
    // The full-screen state comes from the system flags at the time of the call, not from the
    // caller.
    bool PresentRect(const RECT& rect) override {
        return PresentRectD3D(FullScreenNow() ? 1 : 0, &rect);
    }
    uint32_t SaveThumbnail(const char* file_name) override { return SaveThumbnailD3D(file_name); }
    void GetScreenRect(RECT* out) override { GetScreenRectD3D(out); }
    // In a window, or when the display size comes back as zero, the outs keep whatever the caller
    // put in them.
    void GetFrameSize(int32_t* width, int32_t* height) override {
        // In full screen the back buffer that is presented has the display's size.
        uint32_t w = 0, h = 0;
        GetDisplaySize(&w, &h);
        if (!FullScreenNow() || w == 0 || h == 0) return;
        *width = int32_t(w);
        *height = int32_t(h);
    }
    // Reads from (0, 0) a block of kD3DScreenWidth x kD3DScreenHeight pixels at 4 bytes a pixel,
    // each row kD3DScreenWidth * 4 bytes, so 800 x 600 needs room for 480,000 values.
    bool ReadBackFrame(uint32_t* pixels) override {
        return ReadBackSurface(pixels, g_pBackBuffer, 0, 0, kD3DScreenWidth, kD3DScreenHeight, 0, 0,
                               int32_t(kD3DScreenWidth) * 4) != 0;
    }
    void DisplaceObjectMesh(GraphicObject* object, const int32_t* d) override {
        DisplaceObjectMeshD3D(object, d);
    }
    // The transitions are the effects layer's; without them a transition is over at once and
    // its end simply draws the new screen. What a transition draws goes into the back buffer,
    // which then holds no frame to keep.
    uint32_t StartTransition(uint32_t type, uint32_t duration) override {
        // The hook is fetched before the frame is forgotten; without it, the start time is now and
        // the next step reports the transition over at once.
        const auto& hook = Hooks().start_transition_d3d;
        ForgetD3DFrame();
        return hook ? hook(type, duration) : platform::TimeMs();
    }
    uint32_t StartFadeFromColor(uint32_t type, uint32_t duration, uint32_t colour) override {
        const auto& hook = Hooks().start_fade_from_color_d3d;
        ForgetD3DFrame();
        return hook ? hook(type, duration, colour) : platform::TimeMs();
    }
    uint32_t StartFadeToColor(uint32_t type, uint32_t duration, uint32_t colour) override {
        const auto& hook = Hooks().start_fade_to_color_d3d;
        ForgetD3DFrame();
        return hook ? hook(type, duration, colour) : platform::TimeMs();
    }
    uint32_t StartRuleTransition(const char* rule_name, uint32_t duration) override {
        const auto& hook = Hooks().start_rule_transition_d3d;
        ForgetD3DFrame();
        return hook ? hook(rule_name, duration) : platform::TimeMs();
    }
    // Without a hook the transition is over and the held frame is kept, since nothing was drawn;
    // it is forgotten only after the hook has drawn a step.
    uint32_t StepTransition(uint32_t start, uint32_t now) override {
        const auto& hook = Hooks().step_transition_d3d;
        if (!hook) return 1;
        const uint32_t over = hook(start, now);
        ForgetD3DFrame();
        return over;
    }
    // Without the end hook the live list is drawn again with update off and the scaled copy on, so
    // the new screen appears.
    void EndTransition() override {
        ForgetD3DFrame();  // the transition drew into the back buffer
        if (Hooks().end_transition_d3d) {
            Hooks().end_transition_d3d();
        } else {
            RenderD3DFrame(false, true, true);
        }
    }
};

}  // namespace

// A function-local static, made on first use and the same object for every caller, so installing
// twice installs the same renderer.
Direct3DBackEnd& Direct3DRendererBackEnd() {
    static Direct3DRenderer renderer;
    return renderer;
}

void InstallDirect3DRenderer() {
    SetDirect3DBackEnd(&Direct3DRendererBackEnd());
}

}  // namespace engine
