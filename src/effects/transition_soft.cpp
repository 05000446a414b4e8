#include "effects/transition_soft.h"

#include <algorithm>
#include <new>
#include <vector>

#include "effects/transition_rule.h"
#include "effects/transition_types.h"
#include "graphics/compose.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/pixel_scalers.h"
#include "graphics/soft_kernels.h"
#include "graphics/soft_renderer.h"
#include "platform/os/clock.h"

namespace engine {

namespace {

constexpr int32_t kPitch = kScreenWidth * 4;
constexpr int32_t kFadeColourPriority = 24;
constexpr int32_t kCaptureRelativePriority = 29;

// The running transition. The transition object (a fade's colour, a zoom's capture of the new
// screen) is registered, so the script may delete it meanwhile: it is kept by its id.
struct TransitionStateSoft {
    uint32_t g_dwSoftTransitionType = 0;
    uint32_t g_dwSoftTransitionDuration = 0;
    int32_t g_dwSoftTransitionSteps = 0;
    DibCanvas* old_screen = nullptr;
    DibCanvas* new_screen = nullptr;
    uint32_t transition_object_id = 0;
    GraphicObject* rule_object = nullptr;
    const uint32_t* rule_pixels = nullptr;
    std::vector<uint32_t> zoom_buffer;  // kept between the steps of a zoom
};
TransitionStateSoft g_soft;

bool ScreensReady() {
    return g_soft.old_screen && g_soft.new_screen && g_pWindowCanvas;
}

// What the player saw is opaque: pixels no object covered are black. Taken as opaque, they
// fade like every other pixel instead of keeping the old picture until the end.
void MakeOpaque(DibCanvas* screen) {
    uint32_t* p = screen->pixels;
    for (size_t i = 0, n = size_t(kScreenWidth) * kScreenHeight; i < n; ++i) p[i] |= 0xFF000000u;
}

void CopyScreen(DibCanvas* dst, const DibCanvas* src) {
    CopyScreenCanvas(dst, src);
}

GraphicObject* TransitionObject() {
    return g_soft.transition_object_id ? FindGraphicObject(g_soft.transition_object_id) : nullptr;
}

void DeleteTransitionObject() {
    if (GraphicObject* object = TransitionObject()) DeleteObject(object);
    g_soft.transition_object_id = 0;
}

void FreeRuleObject() {
    if (g_soft.rule_object) DestroyGraphicObject(g_soft.rule_object, true);
    g_soft.rule_object = nullptr;
    g_soft.rule_pixels = nullptr;
}

// A start while another transition runs first lets go of what that one made, so that no
// colour layer or capture stays on the screen and no rule image is left behind.
void DropRunningTransitionObjects() {
    DeleteTransitionObject();
    FreeRuleObject();
    g_soft.zoom_buffer = {};
}

// The plain types that the software side draws as the cross-fade.
uint32_t SoftTypeOf(uint32_t type) {
    switch (type) {
        case TRANSITION_CELLS_FROM_TOP:
        case TRANSITION_CELLS_FROM_LEFT:
        case TRANSITION_WIPE_RIGHT:
        case TRANSITION_WIPE_LEFT:
        case TRANSITION_WIPE_DOWN:
        case TRANSITION_WIPE_UP:
            return TRANSITION_CROSS_FADE;
        default:
            return type;
    }
}

bool IsZoom(uint32_t type) {
    return type == TRANSITION_ZOOM_OUT || type == TRANSITION_ZOOM_IN;
}

// The types that draw from the two screens and show the new one at their end.
bool DrawsFromScreens(uint32_t type) {
    switch (type) {
        case TRANSITION_CROSS_FADE:
        case TRANSITION_ROWS_DOWN:
        case TRANSITION_COLUMNS_RIGHT:
        case TRANSITION_SPIRAL_IN:
        case TRANSITION_SPIRAL_OUT:
        case TRANSITION_SLIDE_DOWN:
        case TRANSITION_SLIDE_UP:
        case TRANSITION_SLIDE_RIGHT:
        case TRANSITION_SLIDE_LEFT:
        case TRANSITION_ROWS_UP:
        case TRANSITION_COLUMNS_LEFT:
        case TRANSITION_RULE_IMAGE:
            return true;
        default:
            return false;
    }
}

// Capture steps 1 to 3: the old screen is what the window holds, the new one the live list.
void CaptureBothScreens() {
    CopyScreen(g_soft.old_screen, g_pWindowCanvas);
    MakeOpaque(g_soft.old_screen);
    ComposeSoftScene(false, true);
    CopyScreen(g_soft.new_screen, g_pWindowCanvas);
    MakeOpaque(g_soft.new_screen);
}

void ShowOldScreenAgain() {
    CopyScreen(g_pWindowCanvas, g_soft.old_screen);
    InvalidateSoftCanvas();  // the window no longer holds the live list's picture
}

// The new screen in the window: the captured one, or the live list drawn when there is none.
void ShowNewScreen() {
    if (ScreensReady()) {
        CopyScreen(g_pWindowCanvas, g_soft.new_screen);
    } else {
        ComposeSoftScene(false, true);
    }
}

void StepCrossFade(uint32_t p255) {
    CopyScreen(g_pWindowCanvas, g_soft.old_screen);
    BlendNormalMMX(g_pWindowCanvas->pixels, 0, 0, kScreenWidth, kScreenHeight, kPitch,
                   g_soft.new_screen->pixels, 0, 0, kPitch, int32_t(p255));
}

void StepBands(uint32_t type, int32_t n) {
    // The old screen keeps the bands shown so far, so each step copies only the bands.
    for (const RECT& area : TransitionBandAreas(type, n)) {
        CopyCanvasRect(g_soft.old_screen, g_soft.new_screen, area);
    }
    CopyScreen(g_pWindowCanvas, g_soft.old_screen);
}

// One screen over the other, enlarged about the centre by pixel repetition and blended at the
// opacity; the base screen alone when the work memory cannot be had.
void StepZoom(uint32_t type, uint32_t p255) {
    const bool out = type == TRANSITION_ZOOM_OUT;
    const DibCanvas* base = out ? g_soft.new_screen : g_soft.old_screen;
    const DibCanvas* grown = out ? g_soft.old_screen : g_soft.new_screen;
    CopyScreen(g_pWindowCanvas, base);
    const float scale = out ? float(p255 + 100) / 100.0f : float(355 - p255) / 100.0f;
    const int32_t w = int32_t(double(scale) * kScreenWidth);
    const int32_t h = int32_t(double(scale) * kScreenHeight);
    try {
        g_soft.zoom_buffer.assign(size_t(w) * size_t(h), 0u);
    } catch (const std::bad_alloc&) {
        g_soft.zoom_buffer = {};
        return;
    }
    uint32_t* work = g_soft.zoom_buffer.data();
    EnlargePixelsNearest(grown->pixels, kScreenWidth, kScreenHeight, kPitch, work, w, h, w * 4);
    const int32_t opacity = out ? 255 - int32_t(p255) : int32_t(p255);
    BlendNormalMMX(g_pWindowCanvas->pixels, 0, 0, kScreenWidth, kScreenHeight, kPitch, work,
                   (w - kScreenWidth) / 2, (h - kScreenHeight) / 2, w * 4, opacity);
}

void StepSpiral(uint32_t type, int32_t n) {
    if (!g_pSpiralBlocks) return;  // no table: the old screen stays until the end
    for (int32_t k : TransitionSpiralEntries(type, n, g_nSpiralBlocks)) {
        const SpiralBlock& b = g_pSpiralBlocks[k];
        const size_t at = size_t(b.y) * kScreenWidth + size_t(b.x);
        CopyPixels(g_soft.new_screen->pixels + at, g_pWindowCanvas->pixels + at, SPIRAL_BLOCK_SIZE,
                   SPIRAL_BLOCK_SIZE, kPitch, kPitch);
    }
}

void StepSlide(uint32_t type, int32_t n) {
    const SlideParts parts = TransitionSlideParts(type, n);
    CopyCanvasRectTo(g_pWindowCanvas, g_soft.old_screen, parts.old_screen.source,
                     parts.old_screen.x, parts.old_screen.y);
    CopyCanvasRectTo(g_pWindowCanvas, g_soft.new_screen, parts.new_screen.source,
                     parts.new_screen.x, parts.new_screen.y);
}

// The old screen with the new one mixed over it through the rule, in one pass into the window.
void StepRule(uint32_t p255) {
    if (!g_soft.rule_pixels) return;
    RuleTransitionMix(g_pWindowCanvas->pixels, kPitch, g_soft.old_screen->pixels, kPitch,
                      g_soft.new_screen->pixels, g_soft.rule_pixels, kPitch, kScreenWidth,
                      kScreenHeight, int32_t(p255));
}

// One step drawn from the two screens; the scene's animations stand still meanwhile.
void StepFromScreens(uint32_t type, const TransitionProgress& p) {
    switch (type) {
        case TRANSITION_CROSS_FADE:
            StepCrossFade(p.p255);
            break;
        case TRANSITION_ROWS_DOWN:
        case TRANSITION_COLUMNS_RIGHT:
        case TRANSITION_ROWS_UP:
        case TRANSITION_COLUMNS_LEFT:
            StepBands(type, p.pn);
            break;
        case TRANSITION_ZOOM_OUT:
        case TRANSITION_ZOOM_IN:
            StepZoom(type, p.p255);
            break;
        case TRANSITION_SPIRAL_IN:
        case TRANSITION_SPIRAL_OUT:
            StepSpiral(type, p.pn);
            break;
        case TRANSITION_SLIDE_DOWN:
        case TRANSITION_SLIDE_UP:
        case TRANSITION_SLIDE_RIGHT:
        case TRANSITION_SLIDE_LEFT:
            StepSlide(type, p.pn);
            break;
        case TRANSITION_RULE_IMAGE:
            StepRule(p.p255);
            break;
        default:
            break;
    }
}

uint32_t StartFade(uint32_t type, uint32_t fade_bit, uint32_t duration, uint32_t colour) {
    DropRunningTransitionObjects();
    g_soft.g_dwSoftTransitionType = type | fade_bit;
    g_soft.g_dwSoftTransitionDuration = duration;
    if (type == TRANSITION_CROSS_FADE) {
        g_soft.transition_object_id =
            AddColorObject(0, 0xFF000000u | colour, kFadeColourPriority, 0);
        const bool from_colour = fade_bit == TRANSITION_FADE_FROM_COLOR;
        SetObjectAlpha(TransitionObject(), from_colour ? 255 : 0, 0);
    }
    return platform::TimeMs();
}

}  // namespace

bool CreateTransitionBuffers() {
    g_soft.old_screen = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    g_soft.new_screen = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    g_soft.transition_object_id = 0;
    g_soft.rule_object = nullptr;
    g_soft.rule_pixels = nullptr;
    return g_soft.old_screen && g_soft.new_screen;
}

void DestroyTransitionBuffers() {
    DestroyCanvas(g_soft.old_screen);
    DestroyCanvas(g_soft.new_screen);
    g_soft.old_screen = nullptr;
    g_soft.new_screen = nullptr;
    DropRunningTransitionObjects();
    g_soft.g_dwSoftTransitionType = TRANSITION_NONE;
}

void CaptureSoftTransitionScreens() {
    if (!ScreensReady()) return;
    CaptureBothScreens();
    ShowOldScreenAgain();
}

uint32_t StartTransitionSoft(uint32_t type, uint32_t duration) {
    DropRunningTransitionObjects();
    type = SoftTypeOf(type);
    g_soft.g_dwSoftTransitionType = type;
    g_soft.g_dwSoftTransitionDuration = duration;
    TransitionStepCount(type, &g_soft.g_dwSoftTransitionSteps);
    if (DrawsFromScreens(type)) {
        CaptureSoftTransitionScreens();
    } else if (IsZoom(type) && ScreensReady()) {
        CaptureBothScreens();
        // The window holds the new screen now: it stands above the level's objects meanwhile.
        g_soft.transition_object_id = AddScreenCaptureObject(0, kCaptureRelativePriority);
        ShowOldScreenAgain();
    }
    return platform::TimeMs();
}

uint32_t StartFadeFromColorSoft(uint32_t type, uint32_t duration, uint32_t colour) {
    return StartFade(type, TRANSITION_FADE_FROM_COLOR, duration, colour);
}

uint32_t StartFadeToColorSoft(uint32_t type, uint32_t duration, uint32_t colour) {
    return StartFade(type, TRANSITION_FADE_TO_COLOR, duration, colour);
}

uint32_t StartRuleTransitionSoft(const char* rule_name, uint32_t duration) {
    DropRunningTransitionObjects();
    const uint32_t* pixels = nullptr;
    GraphicObject* rule = LoadRuleImage(rule_name, &pixels);
    if (!rule) return 0;
    g_soft.rule_object = rule;
    g_soft.rule_pixels = pixels;
    g_soft.g_dwSoftTransitionType = TRANSITION_RULE_IMAGE;
    g_soft.g_dwSoftTransitionDuration = duration;
    CaptureSoftTransitionScreens();
    return platform::TimeMs();
}

uint32_t StepTransitionSoft(uint32_t start, uint32_t now) {
    const uint32_t elapsed = now - start;
    if (elapsed > g_soft.g_dwSoftTransitionDuration) return 1;
    const uint32_t type = g_soft.g_dwSoftTransitionType;
    const TransitionProgress p =
        ProgressOfStep(elapsed, g_soft.g_dwSoftTransitionDuration, g_soft.g_dwSoftTransitionSteps);
    switch (type) {
        case TRANSITION_NONE:
        case TRANSITION_FADE_FROM_COLOR:
        case TRANSITION_FADE_TO_COLOR:
            ComposeSoftScene(true, true);
            return 0;
        case TRANSITION_FADE_FROM_COLOR | TRANSITION_CROSS_FADE:
            SetObjectAlpha(TransitionObject(), 255 - int32_t(p.p255), 0);
            ComposeSoftScene(true, true);
            return 0;
        case TRANSITION_FADE_TO_COLOR | TRANSITION_CROSS_FADE:
            SetObjectAlpha(TransitionObject(), int32_t(p.p255), 0);
            ComposeSoftScene(true, true);
            return 0;
        default:
            break;
    }
    if (ScreensReady()) StepFromScreens(type, p);
    return 0;
}

void EndTransitionSoft() {
    const uint32_t type = g_soft.g_dwSoftTransitionType;
    if (type == (TRANSITION_FADE_FROM_COLOR | TRANSITION_CROSS_FADE) ||
        type == (TRANSITION_FADE_TO_COLOR | TRANSITION_CROSS_FADE)) {
        // The window keeps the last step's picture until the next frame is composed.
        DeleteTransitionObject();
    } else if (IsZoom(type)) {
        // So does a zoom's, which is all but the new screen; without screens it showed none.
        DeleteTransitionObject();
        g_soft.zoom_buffer = {};
        if (!ScreensReady()) ComposeSoftScene(false, true);
    } else if (DrawsFromScreens(type)) {
        ShowNewScreen();
        FreeRuleObject();
    } else {
        ComposeSoftScene(false, true);
    }
    g_soft.g_dwSoftTransitionType = TRANSITION_NONE;
}

uint32_t TransitionTypeSoft() {
    return g_soft.g_dwSoftTransitionType;
}

}  // namespace engine
