/*
 * Brings the Direct3D renderer up in a fixed order and takes it down again, keeping every object
 * in shared globals that the other renderer files read. InitD3D creates the DirectDraw object and,
 * in full screen, selects the display mode, falling back to a window when no mode can be set. It
 * then builds the primary and back buffer, finds a z-buffer format and attaches the z-buffer
 * before creating the device on the back buffer. After that it checks the caps, picks the texture
 * format, makes the staging surface, installs the texture device and runs the colour test. Each
 * step relies on globals an earlier step set, so the order cannot be shuffled. Any failure
 * releases everything through FailSetUp, and ReleaseD3D undoes a successful start.
 */
#include "graphics/d3d_setup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/display_mode.h"
#include "common/main_window_link.h"
#include "common/shared_helpers.h"
#include "graphics/d3d_frame.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_states.h"
#include "graphics/d3d_textures.h"
#include "graphics/soft_renderer.h"
#include "graphics/texture_device.h"
#include "platform/d3d/desktop.h"

namespace engine {
namespace {

namespace d3d = platform::d3d;
using d3d::DeviceType;
using d3d::PixelFormat;
using d3d::Result;
using d3d::Surface;
using d3d::SurfaceDesc;

// The fall-back order serves both the z-buffer search and device creation. FindZBufferFormat
// stores index + 1, so CreateZBuffer's test g_cDeviceType <= 2 gives video memory for TnLHal and
// Hal, and system memory for Mmx and Rgb.
constexpr DeviceType kDeviceTypes[4] = {DeviceType::TnLHal, DeviceType::Hal, DeviceType::Mmx,
                                        DeviceType::Rgb};
// CheckCaps rejects a device whose smaller maximum texture edge is below this, which keeps the
// 1024 x 1024 scale texture possible.
constexpr uint32_t kMinTextureEdge = 1024;
// Upper bound of a tile's edge; it sizes the staging surface and so caps the block any upload can
// take.
constexpr uint32_t kTileEdgeLimit = 256;
constexpr uint32_t kScaleTextureEdge = 1024;
constexpr int kColourTestEdge = 16;
constexpr int kColourTestPixels = kColourTestEdge * kColourTestEdge;
constexpr int kColourTestCompared = 255;  // the last pixel is not compared
// At least 127 of the 255 compared pixels, just under half, must match for the test to pass.
constexpr int kColourTestNeeded = 127;
// Example: grey level 5 gives the test pixel 0xFF050505, which masks to 0x00040404. A read-back
// red or blue of 4 to 7 and a green of 4 or 5 still count as a match.
constexpr uint32_t kColourTestMask = 0x00FCFEFCu;  // alpha and the lowest bits ignored

// Releases the reference when there is one and always nulls the pointer, so a second call, or a
// call for an object never made, does nothing.
template <class T>
void ReleaseObject(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Reads the live flag rather than InitD3D's request, since a failed mode selection clears this
// bit.
bool FullScreenNow() {
    return (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0;
}

// Every quad built here shares depth 0, a fourth coordinate of 1 and a second colour of 0; only
// the position, diffuse colour and texture coordinates vary.
d3d::TLVertex FixedVertex(float x, float y, uint32_t diffuse, float u, float v) {
    return d3d::TLVertex{x, y, 0.0f, 1.0f, diffuse, 0, u, v};
}

// Sets width x height at 32 bits per pixel, else at 24.
bool SetMode(uint32_t width, uint32_t height) {
    return g_pDirectDraw->SetDisplayMode(width, height, 32) == Result::Ok ||
           g_pDirectDraw->SetDisplayMode(width, height, 24) == Result::Ok;
}

// Display option 1: the smallest listed mode of at least 800 x 600. The list is looked at
// once, whole: the first acceptable mode is taken and a later one replaces it only when it is
// neither wider nor higher.
struct ModeSearch {
    bool found = false;
    uint32_t width = 0, height = 0;
};

bool EnumDisplayModeCallback(const d3d::DisplayModeInfo& mode, ModeSearch* search) {
    // A mode smaller than 800 x 600 in either direction is skipped. Returning true keeps the
    // enumeration going.
    if (mode.width < kD3DScreenWidth || mode.height < kD3DScreenHeight) return true;
    // Example: listed as 1024 x 768, 800 x 600, 1280 x 720, the search ends at 800 x 600. Listed
    // as 1280 x 720, 1024 x 768, it keeps 1280 x 720, because 768 is higher than 720.
    if (!search->found || (mode.width <= search->width && mode.height <= search->height)) {
        search->found = true;
        search->width = mode.width;
        search->height = mode.height;
    }
    return true;
}

// Option 0 keeps 800 x 600, option 1 takes the searched mode and option 2 the desktop's own size.
// Any other option fails without touching the display, and the geometry is set only after the mode
// has been accepted.
bool SelectModeOfOption(uint32_t option) {
    uint32_t width = kD3DScreenWidth, height = kD3DScreenHeight;
    if (option == 1) {
        ModeSearch search;
        g_pDirectDraw->EnumDisplayModes(
            [&](const d3d::DisplayModeInfo& m) { return EnumDisplayModeCallback(m, &search); });
        // No mode that holds the picture: the selection fails rather than setting nothing.
        if (!search.found) return false;
        width = search.width;
        height = search.height;
    } else if (option == 2) {
        d3d::DisplayModeInfo desktop;
        if (d3d::GetDesktopDisplayMode(&desktop) != Result::Ok) return false;
        width = desktop.width;
        height = desktop.height;
    } else if (option != 0) {
        return false;
    }
    if (!SetMode(width, height)) return false;
    SetDisplayGeometry(width, height, option);
    return true;
}

// Option bit 3: 800 x 600 through the host's display settings, never scaled.
bool SelectHostDisplayMode() {
    // Any earlier display-mode object is dropped before a fresh one is made, so only one is ever
    // held.
    delete g_pDisplayMode;
    g_pDisplayMode = new DisplayMode;
    if (g_pDisplayMode->SetDisplayMode(kD3DScreenWidth, kD3DScreenHeight, 0) != 0) return false;
    SetDisplayGeometry(kD3DScreenWidth, kD3DScreenHeight, 0);
    // The option is forced to 0, so the colour test makes no scale texture and the picture is
    // drawn unscaled.
    g_dwDisplayOption.store(0);
    return true;
}

// Non-RGB formats are passed over. Each better-rated format is copied into g_ddpfTexture, so when
// the enumeration ends it holds the winner and *best holds its rating.
bool EnumTextureFormatCallback(const PixelFormat& format, int32_t* best) {
    if ((format.flags & d3d::kPfRgb) == 0) return true;
    const int32_t rating = RateTextureFormat(format);
    if (rating > *best) {
        *best = rating;
        g_ddpfTexture = format;
    }
    return true;
}

}  // namespace

bool CreateWindowSurfaces(bool clipper_required) {
    SurfaceDesc primary;
    primary.caps = d3d::kCapsPrimary;
    if (g_pDirectDraw->CreateSurface(primary, &g_pPrimarySurface) != Result::Ok) return false;
    // The three clipper steps short-circuit: the first failure skips the rest, and the chain
    // counts as a single failure.
    const bool clipped = g_pDirectDraw->CreateClipper(&g_pClipper) == Result::Ok &&
                         g_pClipper->SetWindow() == Result::Ok &&
                         g_pPrimarySurface->SetClipper(g_pClipper) == Result::Ok;
    // When the clipper is required, set-up stops here and the primary is left for the caller's
    // release.
    if (!clipped && clipper_required) return false;
    g_dwDisplayWidth = kD3DScreenWidth;
    g_dwDisplayHeight = kD3DScreenHeight;
    SurfaceDesc back;
    back.caps = d3d::kCapsOffscreenPlain | d3d::kCaps3DDevice;
    back.width = kD3DScreenWidth;
    back.height = kD3DScreenHeight;
    back.hasFormat = true;
    back.format = d3d::kFormatArgb32;
    return g_pDirectDraw->CreateSurface(back, &g_pBackBuffer) == Result::Ok;
}

uint32_t CreateFlipChain() {
    SurfaceDesc primary;
    primary.caps = d3d::kCapsPrimary | d3d::kCapsFlip | d3d::kCapsComplex | d3d::kCaps3DDevice;
    primary.backBufferCount = 1;
    if (g_pDirectDraw->CreateSurface(primary, &g_pPrimarySurface) != Result::Ok) return 0;
    // The lookup's result is not checked here; InitD3D tests g_pBackBuffer afterwards.
    g_pPrimarySurface->GetAttachedSurface(d3d::kCapsBackBuffer, &g_pBackBuffer);
    return 1;
}

namespace {

// Device types are tried in fall-back order. The callback returns false once it has stored a plain
// z-buffer format, which marks the type as found and ends that enumeration. g_cDeviceType records
// the index + 1, for example 2 for Hal.
bool FindZBufferFormat() {
    for (size_t i = 0; i < std::size(kDeviceTypes); ++i) {
        bool found = false;
        g_pDirect3D->EnumZBufferFormats(kDeviceTypes[i], [&](const PixelFormat& f) {
            const bool more = EnumZBufferFormatCallback(f, &g_ddpfZBuffer);
            found = !more;
            return more;
        });
        if (found) {
            g_cDeviceType = int8_t(i + 1);
            return true;
        }
    }
    return false;
}

bool CheckCaps() {
    d3d::DeviceCaps caps;
    // A device that cannot render at 32 bits fails at once. Antialiasing is requested only when
    // the option is set and the device supports the sort-independent kind.
    if (g_pD3DDevice->GetCaps(&caps) != Result::Ok || !caps.render32) return false;
    g_dwAntialias =
        (g_dwGraphicsOptions & kGraphicsOptionAntialias) && caps.antialiasSortIndependent
            ? d3d::kAntialiasSortIndependent
            : d3d::kAntialiasNone;
    const uint32_t edge = std::min(caps.maxTextureWidth, caps.maxTextureHeight);
    if (edge < kMinTextureEdge) return false;
    // Example: maximum textures of 2048 x 4096 give an edge of 2048, a tile edge of 256 and a
    // staging pitch of 1024 bytes. 512 x 2048 gives an edge of 512, which is rejected.
    g_dwMaxTileEdge = std::min(edge, kTileEdgeLimit);
    g_dwStagingPitch = g_dwMaxTileEdge * 4;
    return true;
}

bool ChooseTextureFormat() {
    int32_t best = -1;
    g_bTextureFormatFound = 0;
    g_pD3DDevice->EnumTextureFormats(
        [&](const PixelFormat& f) { return EnumTextureFormatCallback(f, &best); });
    // The found flag reports any RGB format rated 0 or more, even when the function then refuses
    // it for lacking alpha.
    g_bTextureFormatFound = best >= 0 ? 1 : 0;
    // Textures are written four bytes a pixel and carry the images' alpha (the glyphs'
    // coverage lives there): a format without an 8-bit alpha channel cannot serve.
    return best == 4;
}

void SetViewportToDisplay() {
    // The viewport covers the display size set by the mode selection (800 x 600 in a window), with
    // depth running from 0 to 1.
    g_pD3DDevice->SetViewport(d3d::Viewport{0, 0, g_dwDisplayWidth, g_dwDisplayHeight, 0.0f, 1.0f});
}

void ClearFrame() {
    // Clears both the render target and the z-buffer, the z-buffer to depth 1.0.
    g_pD3DDevice->Clear(d3d::kClearTarget | d3d::kClearZBuffer, 0, 1.0f);
}

// The 16 x 16 grey ramp drawn through a texture and read back.
uint32_t RunColourTest(bool full_screen, bool* failed) {
    // A failure to make the texture or the memory sets *failed, so InitD3D tears everything down.
    // Mismatched colours only change the returned verdict.
    Surface* texture = CreateTexture(kColourTestEdge, kColourTestEdge);
    if (!texture) {
        *failed = true;
        return kD3DFailed;
    }
    // One zeroed allocation holds the 256-pixel test image followed by the 256-pixel read-back
    // area, 2048 bytes in all.
    auto* buffer = static_cast<uint32_t*>(std::calloc(2 * kColourTestPixels, 4));
    if (!buffer) {
        texture->Release();
        *failed = true;
        return kD3DFailed;
    }
    uint32_t* test = buffer;
    uint32_t* read_back = buffer + kColourTestPixels;
    // Pixel i is grey level i in all three channels with full alpha, so the ramp runs from 0 to
    // 255 across the 256 pixels.
    for (uint32_t i = 0; i < kColourTestPixels; ++i) test[i] = 0xFF000000u | i * 0x010101u;
    const int32_t pitch = kColourTestEdge * 4;
    UploadToTexture(test, texture, 0, 0, kColourTestEdge, kColourTestEdge, 0, 0, pitch, 0);

    ClearFrame();
    g_pD3DDevice->BeginScene();
    g_pD3DDevice->SetTexture(0, texture);
    // The full reset leaves the device in the state of blend value 0 (texture times vertex colour,
    // over blending) before drawing.
    SetD3DBlendMode(-1);
    // The scale texture is made here, once a device and a texture format exist. When video memory
    // cannot hold it, the display option drops to 0 and frames are drawn unscaled.
    if (full_screen && g_dwDisplayOption.load() != 0) {
        g_pScaleTexture = CreateVideoTexture(kScaleTextureEdge, kScaleTextureEdge);
        if (!g_pScaleTexture) g_dwDisplayOption.store(0);
    }
    // The half-pixel shift lays each texel on exactly one pixel.
    const float e = kColourTestEdge - 0.5f;
    // With e = 15.5 the strip spans -0.5 to 15.5 on both axes. This maps texture coordinates 0 to
    // 1 onto the 16 x 16 corner of the back buffer, and the white vertex colour leaves the texture
    // unchanged.
    const d3d::TLVertex strip[4] = {
        FixedVertex(-0.5f, -0.5f, 0xFFFFFFFFu, 0, 0), FixedVertex(e, -0.5f, 0xFFFFFFFFu, 1, 0),
        FixedVertex(-0.5f, e, 0xFFFFFFFFu, 0, 1), FixedVertex(e, e, 0xFFFFFFFFu, 1, 1)};
    const uint16_t indices[4] = {0, 1, 2, 3};
    g_pD3DDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleStrip, d3d::kFvfTLVertex, strip,
                                       4, indices, 4, d3d::kWait);
    // The texture is unbound before the scene ends because it is released below. SetTexture is
    // called directly here, so d3d_states' cache is not touched.
    g_pD3DDevice->SetTexture(0, nullptr);
    g_pD3DDevice->EndScene();
    // The read-back comes from the back buffer, so the test does not depend on presenting the
    // frame. A failed read passes null, which judges as wrong colours.
    const bool read = ReadBackSurface(read_back, g_pBackBuffer, 0, 0, kColourTestEdge,
                                      kColourTestEdge, 0, 0, pitch) != 0;
    const uint32_t result = JudgeColourTest(test, read ? read_back : nullptr);
    std::free(buffer);
    texture->Release();
    // A second clear leaves the frame empty for the first real frame.
    ClearFrame();
    return result;
}

// Everything made so far goes again; the display returns to the desktop after a full-screen
// attempt.
void FailSetUp(bool full_screen) {
    // Runs after any failing step of InitD3D, so it must cope with objects never made;
    // ReleaseObject and free both accept null.
    ReleaseRendererObjects();
    if (full_screen) GiveDisplayBack();
    ReleaseObject(g_pDirectDraw);
    SetTextureDevice(nullptr);
}

}  // namespace

// A null context stops the enumeration at once. A format carrying any flag besides the plain
// z-buffer flag is skipped, so only the first exact match is stored, and returning false ends the
// enumeration.
bool EnumZBufferFormatCallback(const PixelFormat& format, PixelFormat* found) {
    if (!found) return false;
    if (format.flags != d3d::kPfZBuffer) return true;  // stencil formats are passed over
    *found = format;
    return false;
}

// Only 8-bit red, green and blue masks qualify. An 8-bit alpha mask wins whatever the bit count;
// otherwise the format must have no alpha and 32 or 24 bits.
int32_t RateTextureFormat(const PixelFormat& f) {
    if ((f.flags & d3d::kPfRgb) == 0) return -1;
    const bool rgb888 = GetMaskBitCount(f.rMask) == 8 && GetMaskBitCount(f.gMask) == 8 &&
                        GetMaskBitCount(f.bMask) == 8;
    if (!rgb888) return -1;
    if (GetMaskBitCount(f.aMask) == 8) return 4;
    if (f.aMask == 0 && f.bitCount == 32) return 3;
    if (f.aMask == 0 && f.bitCount == 24) return 2;
    return -1;
}

uint32_t JudgeColourTest(const uint32_t* test_image, const uint32_t* read_back) {
    int matches = 0;
    // A null read-back skips the loop, leaving 0 matches and the failing verdict.
    for (int i = 0; read_back && i < kColourTestCompared; ++i) {
        if ((test_image[i] & kColourTestMask) == (read_back[i] & kColourTestMask)) ++matches;
    }
    return matches < kColourTestNeeded ? kD3DColoursWrong : kD3DReady;
}

void SetDisplayGeometry(uint32_t width, uint32_t height, uint32_t display_option) {
    const float w = float(width), h = float(height);
    const float sx = w / float(kD3DScreenWidth), sy = h / float(kD3DScreenHeight);
    g_dwDisplayWidth = width;
    g_dwDisplayHeight = height;
    // The picture's quad and the two bars, each as left, top, right, bottom.
    float quad[4], bar1[4], bar2[4];
    const float inner = display_option == 2 ? 1.0f : 0.0f;  // option 2 reaches one pixel in
    // Option 0 draws unscaled at the origin, and its bars are zero-sized rectangles.
    if (display_option == 0) {
        g_fScaleX = g_fScaleY = 1.0f;
        g_fOffsetX = g_fOffsetY = 0.0f;
        const float q[4] = {0, 0, w, h}, none[4] = {0, 0, 0, 0};
        std::copy_n(q, 4, quad);
        std::copy_n(none, 4, bar1);
        std::copy_n(none, 4, bar2);
    } else if (sy < sx) {
        const float s = sy, picture = float(kD3DScreenWidth) * s;
        g_fScaleX = g_fScaleY = s;
        g_fOffsetX = (w - picture) / 2;
        g_fOffsetY = 0.0f;
        const float q[4] = {g_fOffsetX, 0, g_fOffsetX + picture, h};
        const float a[4] = {0, 0, g_fOffsetX, h};
        const float b[4] = {picture + g_fOffsetX - inner, 0, w, h};
        std::copy_n(q, 4, quad);
        std::copy_n(a, 4, bar1);
        std::copy_n(b, 4, bar2);
    } else {
        const float s = sx, picture = float(kD3DScreenHeight) * s;
        g_fScaleX = g_fScaleY = s;
        g_fOffsetX = 0.0f;
        g_fOffsetY = (h - picture) / 2;
        const float q[4] = {0, g_fOffsetY, w, g_fOffsetY + picture};
        const float a[4] = {0, 0, w, g_fOffsetY};
        const float b[4] = {0, picture + g_fOffsetY - inner, w, h};
        std::copy_n(q, 4, quad);
        std::copy_n(a, 4, bar1);
        std::copy_n(b, 4, bar2);
    }
    // The picture is the 800 x 600 corner of the 1024 x 1024 scale texture.
    const float u = float(kD3DScreenWidth) / kScaleTextureEdge;
    const float v = float(kD3DScreenHeight) / kScaleTextureEdge;
    const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
    // Strip order is top-left, top-right, bottom-left, bottom-right. u reaches 0.78125 and v
    // 0.5859375, so only the picture's corner of the texture is sampled.
    g_ScaleQuad[0] = FixedVertex(quad[0], quad[1], white, 0, 0);
    g_ScaleQuad[1] = FixedVertex(quad[2], quad[1], white, u, 0);
    g_ScaleQuad[2] = FixedVertex(quad[0], quad[3], white, 0, v);
    g_ScaleQuad[3] = FixedVertex(quad[2], quad[3], white, u, v);
    const float* bars[2] = {bar1, bar2};
    for (int k = 0; k < 2; ++k) {
        const float* b = bars[k];
        // Each bar gets four opaque black vertices in the same strip order, with texture
        // coordinates 0, stored at indices 0 to 3 and 4 to 7.
        g_LetterboxBars[k * 4 + 0] = FixedVertex(b[0], b[1], black, 0, 0);
        g_LetterboxBars[k * 4 + 1] = FixedVertex(b[2], b[1], black, 0, 0);
        g_LetterboxBars[k * 4 + 2] = FixedVertex(b[0], b[3], black, 0, 0);
        g_LetterboxBars[k * 4 + 3] = FixedVertex(b[2], b[3], black, 0, 0);
    }
}

uint32_t SelectDisplayMode() {
    // Any scale texture from an earlier mode is released first; the colour test may make a new
    // one.
    ReleaseObject(g_pScaleTexture);
    // The host option takes precedence and works without the DirectDraw object.
    if (g_dwGraphicsOptions & kGraphicsOptionHostDisplayMode)
        return SelectHostDisplayMode() ? 1 : 0;
    if (!g_pDirectDraw) return 0;
    return SelectModeOfOption(g_dwDisplayOption.load()) ? 1 : 0;
}

void GetDisplaySize(uint32_t* width, uint32_t* height) {
    if (width) *width = g_dwDisplayWidth;
    if (height) *height = g_dwDisplayHeight;
}

void RestoreD3DDisplayMode() {
    GiveDisplayBack();
}

// Only one of the two ways is used: the host object when there is one, else DirectDraw's restore.
// With neither, nothing happens.
void GiveDisplayBack() {
    if (g_pDisplayMode) {
        delete g_pDisplayMode;  // the desktop's mode comes back
        g_pDisplayMode = nullptr;
    } else if (g_pDirectDraw) {
        g_pDirectDraw->RestoreDisplayMode();
    }
}

// Textures and staging go first, then the clipper, the device and Direct3D, then the surfaces the
// device drew on. Each pointer ends null.
void ReleaseRendererObjects() {
    ReleaseObject(g_pScaleTexture);
    ReleaseObject(g_pStagingSurface);
    std::free(g_pStagingMemory);
    g_pStagingMemory = nullptr;
    ReleaseObject(g_pClipper);
    ReleaseObject(g_pD3DDevice);
    ReleaseObject(g_pDirect3D);
    ReleaseObject(g_pZBuffer);
    ReleaseObject(g_pBackBuffer);
    ReleaseObject(g_pPrimarySurface);
    // The device that had textures bound is gone, and so is the frame it drew.
    ForgetD3DTexture();
    ForgetPresentedFrame();
}

bool CreateStagingSurface() {
    // The memory holds one tile: g_dwMaxTileEdge rows of g_dwStagingPitch bytes, for example 256
    // rows of 1024 bytes. CheckCaps must have run first.
    g_pStagingMemory = static_cast<uint8_t*>(std::calloc(g_dwMaxTileEdge, g_dwStagingPitch));
    if (!g_pStagingMemory) return false;
    SurfaceDesc desc;
    desc.caps = d3d::kCapsOffscreenPlain | d3d::kCapsSystemMemory;
    desc.width = g_dwMaxTileEdge;
    desc.height = g_dwMaxTileEdge;
    desc.hasFormat = true;
    desc.format = d3d::kFormatArgb32;
    desc.pitch = int32_t(g_dwStagingPitch);
    // The surface uses this memory directly, so uploads write into g_pStagingMemory and blit from
    // g_pStagingSurface without locking it.
    desc.clientMemory = g_pStagingMemory;
    return g_pDirectDraw->CreateSurface(desc, &g_pStagingSurface) == Result::Ok;
}

void CreateZBuffer(uint32_t width, uint32_t height) {
    SurfaceDesc desc;
    desc.caps =
        d3d::kCapsZBuffer | (g_cDeviceType <= 2 ? d3d::kCapsVideoMemory : d3d::kCapsSystemMemory);
    desc.width = width;
    desc.height = height;
    desc.hasFormat = true;
    desc.format = g_ddpfZBuffer;
    // A z-buffer that cannot be made is simply left out, and the device is then created without
    // one.
    if (g_pDirectDraw->CreateSurface(desc, &g_pZBuffer) == Result::Ok) {
        g_pBackBuffer->AddAttachedSurface(g_pZBuffer);
    }
}

// The first type in fall-back order that the back buffer accepts wins; it need not be the type
// whose z-buffer format was found.
bool CreateDeviceOnBackBuffer() {
    for (DeviceType type : kDeviceTypes) {
        if (g_pDirect3D->CreateDevice(type, g_pBackBuffer, &g_pD3DDevice) == Result::Ok)
            return true;
    }
    return false;
}

uint32_t InitD3D(uint32_t full_screen_flag) {
    // full_screen may drop to false after a failed mode selection, while the failure path keeps
    // the original request, so the display is still given back.
    bool full_screen = full_screen_flag != 0;
    const bool asked_full_screen = full_screen;
    auto fail = [&] {
        FailSetUp(asked_full_screen);
        return kD3DFailed;
    };
    if (d3d::DirectDraw::Create(&g_pDirectDraw) != Result::Ok) return fail();
    // Exclusive access is needed before a display mode can be set.
    if (full_screen) {
        if (g_pDirectDraw->SetCooperativeLevel(d3d::DisplayCoop::FullscreenExclusive) !=
            Result::Ok) {
            return fail();
        }
        if (!SelectDisplayMode()) {
            // The game goes on in a window, and the window must look like one again.
            full_screen = false;
            GiveDisplayBack();  // a failed attempt through the host leaves nothing behind
            g_dwSystemFlags.fetch_and(~kSystemFlagFullScreen);
            SendMainWindowMessage(UM_SET_FULLSCREEN, 0, 0);
        }
    }
    if (full_screen) {
        if (!CreateFlipChain() || !g_pBackBuffer) return fail();
    } else {
        // Windowed set-up, including the fall-back, switches to the normal level and requires the
        // clipper.
        if (g_pDirectDraw->SetCooperativeLevel(d3d::DisplayCoop::Normal) != Result::Ok ||
            !CreateWindowSurfaces(true)) {
            return fail();
        }
    }
    if (g_pDirectDraw->GetDirect3D(&g_pDirect3D) != Result::Ok) return fail();
    if (!FindZBufferFormat()) return fail();
    // Uses the display size set by the mode selection or by CreateWindowSurfaces.
    CreateZBuffer(g_dwDisplayWidth, g_dwDisplayHeight);
    // The device is created only after the z-buffer has been attached to the back buffer.
    if (!CreateDeviceOnBackBuffer()) return fail();
    if (!CheckCaps()) return fail();
    SetViewportToDisplay();
    if (!ChooseTextureFormat()) return fail();
    // Staging needs the tile edge from CheckCaps, and the colour test's texture needs the format
    // from ChooseTextureFormat.
    if (!CreateStagingSurface()) return fail();
    // A fresh device has nothing bound, so the binding cache is reset before anything draws.
    ForgetD3DTexture();
    SetTextureDevice(&D3DTextureDevice());
    bool failed = false;
    const uint32_t result = RunColourTest(full_screen, &failed);
    // Only a test that could not run tears everything down; kD3DColoursWrong is returned with the
    // renderer left up.
    if (failed) return fail();
    return result;
}

uint32_t ReleaseD3D() {
    ReleaseRendererObjects();
    // The display is given back only while the full-screen flag is still set.
    if (FullScreenNow()) GiveDisplayBack();
    ReleaseObject(g_pDirectDraw);
    SetTextureDevice(nullptr);
    return 1;
}

}  // namespace engine
