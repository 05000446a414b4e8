// Values and records shared by the Direct3D-style device: results, pixel formats, surface
// capabilities, the pre-transformed vertex and the device states.
//
// The call shapes follow what the graphics code expects of a fixed-function device of the
// DirectDraw/Direct3D family, but every name, value and type here is this layer's own. The one
// number fixed from outside is the "surface lost" result, which the engine's upload and
// read-back code compares with.
#pragma once

#include <cstdint>

namespace platform::d3d {

enum class Result : uint32_t {
    Ok = 0,
    SurfaceLost = 0x887601C2u,    // the surface's memory is gone until Restore
    StillDrawing = 0x80D30001u,   // busy: try again later
    InvalidRect = 0x80D30002u,    // a rectangle outside a surface, or sizes that differ
    InvalidParams = 0x80D30003u,  // a bad argument (null pointer, bad index, bad vertex)
    OutOfVideoMemory = 0x80D30004u,
    NotInScene = 0x80D30005u,   // a draw outside BeginScene/EndScene, or scenes mis-nested
    Unsupported = 0x80D30006u,  // a state or format this device does not implement
    Generic = 0x80D30007u,
    WrongMode = 0x80D30008u,     // a restore refused because the display changed
    NoDirectDraw = 0x80D30009u,  // the DirectDraw object that made the surface is gone
};

inline bool Failed(Result r) {
    return r != Result::Ok;
}

// The device types, in the order the set-up tries them.
enum class DeviceType : uint8_t { TnLHal = 1, Hal = 2, Mmx = 3, Rgb = 4 };

enum PixelFormatFlags : uint32_t {
    kPfRgb = 1u << 0,
    kPfAlphaPixels = 1u << 1,
    kPfZBuffer = 1u << 2,
    kPfStencil = 1u << 3,
};

struct PixelFormat {
    uint32_t flags = 0;
    uint32_t bitCount = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    uint32_t zMask = 0, stencilMask = 0;
    bool operator==(const PixelFormat&) const = default;
};

// 32-bit B,G,R,A in memory: the format of every render target and texture of the engine.
constexpr PixelFormat kFormatArgb32{
    kPfRgb | kPfAlphaPixels, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0, 0};
constexpr PixelFormat kFormatXrgb32{kPfRgb, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0, 0, 0};
constexpr PixelFormat kFormatRgb24{kPfRgb, 24, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0, 0, 0};
constexpr PixelFormat kFormatRgb565{kPfRgb, 16, 0xF800u, 0x07E0u, 0x001Fu, 0, 0, 0};
constexpr PixelFormat kFormatZ16{kPfZBuffer, 16, 0, 0, 0, 0, 0xFFFFu, 0};
constexpr PixelFormat kFormatZ24S8{kPfZBuffer | kPfStencil, 32, 0, 0, 0, 0, 0xFFFFFF00u, 0xFFu};

enum SurfaceCaps : uint32_t {
    kCapsPrimary = 1u << 0,
    kCapsFlip = 1u << 1,
    kCapsComplex = 1u << 2,
    kCaps3DDevice = 1u << 3,
    kCapsOffscreenPlain = 1u << 4,
    kCapsBackBuffer = 1u << 5,
    kCapsZBuffer = 1u << 6,
    kCapsTexture = 1u << 7,
    kCapsVideoMemory = 1u << 8,
    kCapsSystemMemory = 1u << 9,
    kCapsTextureManage = 1u << 10,
};

// What a caller asks CreateSurface for. Zero width/height means "not given"; a primary takes
// the display's size. A non-null clientMemory makes a surface over the caller's memory, which
// the caller keeps alive for the surface's lifetime.
struct SurfaceDesc {
    uint32_t caps = 0;
    uint32_t width = 0, height = 0;
    uint32_t backBufferCount = 0;
    bool hasFormat = false;
    PixelFormat format{};
    void* clientMemory = nullptr;
    int32_t pitch = 0;
    uint32_t textureStage = 0;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int64_t Width() const { return int64_t{right} - left; }
    int64_t Height() const { return int64_t{bottom} - top; }
    bool operator==(const Rect&) const = default;
};

struct LockedRect {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0, height = 0;
    PixelFormat format{};
};

// Pre-transformed, lit vertex: x, y in pixels, z and rhw unused, diffuse 0xAARRGGBB,
// specular unused, one pair of texture coordinates. 32 bytes.
struct TLVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(TLVertex) == 32);

// The only vertex format the device draws: position with rhw, diffuse, specular, one texture.
constexpr uint32_t kFvfTLVertex = 0x1C4;

enum class DisplayCoop : uint8_t { Normal, FullscreenExclusive };

struct DisplayModeInfo {
    uint32_t width = 0, height = 0, bitsPerPixel = 0, refreshHz = 0;
    bool operator==(const DisplayModeInfo&) const = default;
};

struct DeviceCaps {
    bool render32 = true;                   // can render into 32-bit targets
    bool antialiasSortIndependent = false;  // never offered: edges are not antialiased
    uint32_t maxTextureWidth = 2048, maxTextureHeight = 2048;
    DeviceType type = DeviceType::TnLHal;
    bool hardware = true;  // TnLHal and Hal count as hardware devices
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

enum class RenderState : uint8_t {
    CullMode,
    SpecularEnable,
    Lighting,
    Antialias,
    ZEnable,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
};

constexpr uint32_t kCullNone = 1;
constexpr uint32_t kAntialiasNone = 0;
constexpr uint32_t kAntialiasSortIndependent = 2;

enum class StageState : uint8_t {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    MagFilter,
    MinFilter,
    Address,  // U and V together
    AddressU,
    AddressV,
};

// State values are small enumerations passed as uint32_t through the two setters.
enum class BlendFactor : uint32_t {
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestColor,
    InvDestColor,
};
enum class TextureOp : uint32_t { Disable, SelectArg1, Modulate };
enum class TextureArg : uint32_t { Current, Diffuse, Texture };
enum class TextureFilter : uint32_t { Point, Linear };
enum class TextureAddress : uint32_t { Wrap, Clamp };

enum class PrimitiveType : uint8_t { LineList, TriangleList, TriangleStrip, TriangleFan };

enum ClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2 };

// Flags of Blt and DrawIndexedPrimitive: "wait while busy". The device is never busy unless a
// test says so, so they change nothing but are accepted.
constexpr uint32_t kWait = 1;

}  // namespace platform::d3d
