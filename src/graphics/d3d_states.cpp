/*
 * Keeps the device's blend and stage-0 states in step with a cached blend value, so a repeated
 * request makes no device call. SetD3DBlendMode maps a value to a pair of blend factors
 * (FactorsOf) and to one of five stage groups (GroupOf). The factors are written whenever the
 * value has them, but the stage states are rewritten only when the previous value lay in another
 * group (LeavesGroup). SetD3DTexture caches the stage-0 texture the same way, and ForgetD3DTexture
 * clears that cache.
 */
#include "graphics/d3d_states.h"

#include "graphics/d3d_renderer.h"

namespace engine {

uint32_t g_dwBlendModeCache = 0xFFFFFFFFu;
platform::d3d::Surface* g_pLastTexture;

namespace {

using platform::d3d::BlendFactor;
using platform::d3d::RenderState;
using platform::d3d::StageState;
using platform::d3d::TextureAddress;
using platform::d3d::TextureArg;
using platform::d3d::TextureFilter;
using platform::d3d::TextureOp;

// Values sharing stage states: A covers 0 to 10, B 11 to 19, C 20, D 21, and E 22 and above.
enum class StageGroup { A, B, C, D, E };

struct Factors {
    BlendFactor src, dst;
};

// The factors of the image blends 0 to 7; the polygon blends 11 to 18 repeat them, except
// that 18 multiplies each side by itself.
constexpr Factors kImageFactors[8] = {
    {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},      // l_none
    {BlendFactor::Zero, BlendFactor::SrcColor},             // l_multi
    {BlendFactor::InvDestColor, BlendFactor::One},          // l_screen
    {BlendFactor::DestColor, BlendFactor::One},             // l_dodge
    {BlendFactor::InvDestColor, BlendFactor::InvSrcColor},  // l_invert
    {BlendFactor::One, BlendFactor::InvSrcColor},           // l_add
    {BlendFactor::Zero, BlendFactor::InvSrcColor},          // l_sub
    {BlendFactor::One, BlendFactor::One},                   // l_trueadd
};
// Value 18 multiplies the source by source colour and the destination by destination colour.
constexpr Factors kPolygonTrueAdd = {BlendFactor::SrcColor, BlendFactor::DestColor};
// Plain alpha blending, used by 20 to 22 and by the reset; the same pair as value 0.
constexpr Factors kOver = {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};

StageGroup GroupOf(uint32_t value) {
    if (value <= 10) return StageGroup::A;
    if (value <= 19) return StageGroup::B;
    if (value == 20) return StageGroup::C;
    if (value == 21) return StageGroup::D;
    return StageGroup::E;
}

// False for the values that keep the factors in force (8, 9, 10, 19, above 22).
bool FactorsOf(uint32_t value, Factors* out) {
    // Example: 11 maps to kImageFactors[0] and 17 to kImageFactors[6]; 18 takes its own pair.
    if (value <= 7) {
        *out = kImageFactors[value];
    } else if (value >= 11 && value <= 17) {
        *out = kImageFactors[value - 11];
    } else if (value == 18) {
        *out = kPolygonTrueAdd;
    } else if (value >= 20 && value <= 22) {
        *out = kOver;
    } else {
        return false;
    }
    return true;
}

// Whether the previous value lay outside the group, so that its stage states must be set.
bool LeavesGroup(StageGroup group, uint32_t old_value) {
    switch (group) {
        case StageGroup::A:
            // Group A spans 0 to 10, so only an old value of 11 or more, the all-bits start value
            // included, lay elsewhere.
            return old_value >= 11;
        case StageGroup::B:
            return old_value < 11 || old_value >= 20;
        case StageGroup::C:
            return old_value != 20;
        case StageGroup::D:
            return old_value != 21;
        case StageGroup::E:
            return old_value != 22;
    }
    return true;
}

void SetStage(StageState state, uint32_t value) {
    g_pD3DDevice->SetTextureStageState(0, state, value);
}

template <class E>
void SetStage(StageState state, E value) {
    SetStage(state, static_cast<uint32_t>(value));
}

void SetFactors(const Factors& f) {
    g_pD3DDevice->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(f.src));
    g_pD3DDevice->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(f.dst));
}

// A: texture x vertex colour (images); B: vertex colour alone (polygons); C: vertex colour with
// texture alpha x vertex alpha (glyph coverage); D, E: texture colour with vertex alpha, point
// and bilinear (transition tiles; the scaled screen).
void ApplyStageGroup(StageGroup group) {
    const bool textureColour = group == StageGroup::D || group == StageGroup::E;
    if (group == StageGroup::A) {
        SetStage(StageState::ColorOp, TextureOp::Modulate);
        SetStage(StageState::ColorArg1, TextureArg::Diffuse);
        SetStage(StageState::ColorArg2, TextureArg::Texture);
    } else {
        SetStage(StageState::ColorOp, TextureOp::SelectArg1);
        SetStage(StageState::ColorArg1, textureColour ? TextureArg::Texture : TextureArg::Diffuse);
    }
    if (group == StageGroup::A || group == StageGroup::C) {
        SetStage(StageState::AlphaOp, TextureOp::Modulate);
        SetStage(StageState::AlphaArg1, TextureArg::Diffuse);
        SetStage(StageState::AlphaArg2, TextureArg::Texture);
    } else {
        SetStage(StageState::AlphaOp, TextureOp::SelectArg1);
        SetStage(StageState::AlphaArg1, TextureArg::Diffuse);
    }
    // Filtering is bilinear for A and E and point for B, C and D. Addressing wraps for B and C and
    // clamps for A, D and E.
    const bool linear = group == StageGroup::A || group == StageGroup::E;
    const TextureFilter filter = linear ? TextureFilter::Linear : TextureFilter::Point;
    SetStage(StageState::MagFilter, filter);
    SetStage(StageState::MinFilter, filter);
    const bool wrap = group == StageGroup::B || group == StageGroup::C;
    SetStage(StageState::Address, wrap ? TextureAddress::Wrap : TextureAddress::Clamp);
}

void ResetAllStates() {
    // Culling, specular, lighting and depth testing are switched off and alpha blending on. The
    // factors and stage group match value 0, which is why the cache becomes 0.
    platform::d3d::Device* d = g_pD3DDevice;
    d->SetRenderState(RenderState::CullMode, platform::d3d::kCullNone);
    d->SetRenderState(RenderState::SpecularEnable, 0);
    d->SetRenderState(RenderState::Lighting, 0);
    d->SetRenderState(RenderState::Antialias, g_dwAntialias);
    d->SetRenderState(RenderState::ZEnable, 0);
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    SetFactors(kOver);
    ApplyStageGroup(StageGroup::A);
    g_dwBlendModeCache = 0;
}

}  // namespace

void SetD3DBlendMode(int32_t value) {
    if (!g_pD3DDevice) return;
    if (value == -1) {
        ResetAllStates();
        return;
    }
    const auto v = static_cast<uint32_t>(value);
    const uint32_t old = g_dwBlendModeCache;
    // Examples: 3 then 5 stays in group A and sets only the factors. 5 then 21 sets the over
    // factors and applies group D. 5 then 9 makes no device call but still records 9.
    if (v == old) return;
    Factors f;
    // Value 0 leaves exactly the factors of 20 in place.
    if (FactorsOf(v, &f) && !(v == 20 && old == 0)) SetFactors(f);
    const StageGroup group = GroupOf(v);
    if (LeavesGroup(group, old)) ApplyStageGroup(group);
    g_dwBlendModeCache = v;
}

platform::d3d::Result SetD3DTexture(platform::d3d::Surface* texture) {
    // Without a device nothing is called and the cache keeps its old texture.
    if (texture == g_pLastTexture || !g_pD3DDevice) return platform::d3d::Result::Ok;
    // The unbinding happens only between two real textures; binding null, or binding into an empty
    // stage, skips it.
    if (texture && g_pLastTexture) g_pD3DDevice->SetTexture(0, nullptr);
    platform::d3d::Result r = g_pD3DDevice->SetTexture(0, texture);
    g_pLastTexture = texture;
    return r;
}

void ForgetD3DTexture() {
    g_pLastTexture = nullptr;
}

}  // namespace engine
