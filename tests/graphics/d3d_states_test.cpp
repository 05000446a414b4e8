// The blend-state and texture-binding caches of the Direct3D renderer, read from the device's
// call log.
#include "graphics/d3d_states.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/d3d_renderer.h"
#include "support/d3d_harness.h"

namespace {

using namespace engine;
using platform::d3d::BlendFactor;
using platform::d3d::DeviceCall;
using platform::d3d::RenderState;
using platform::d3d::StageState;
using platform::d3d::TextureAddress;
using platform::d3d::TextureArg;
using platform::d3d::TextureFilter;
using platform::d3d::TextureOp;
using Calls = std::vector<DeviceCall>;

// A render-state entry in the form the device's call log records.
DeviceCall Rs(RenderState s, uint32_t v) {
    return {DeviceCall::Kind::RenderState, uint32_t(s), v};
}
// A stage-state entry; the template takes any of the stage enums and stores its value as uint32_t.
template <class E>
DeviceCall Ts(StageState s, E v) {
    return {DeviceCall::Kind::StageState, uint32_t(s), uint32_t(v)};
}
// Joins two call lists in order; a is taken by value so the result is a new list.
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Source factor first, then destination, because the logs are compared entry by entry.
Calls Factors(BlendFactor src, BlendFactor dst) {
    return {Rs(RenderState::SrcBlend, uint32_t(src)), Rs(RenderState::DestBlend, uint32_t(dst))};
}

// The stage states of each group as the table of stage groups lists them.
Calls Group(TextureOp colour_op, TextureArg colour_arg, TextureOp alpha_op, TextureFilter filter,
            TextureAddress address) {
    // The second argument of an operation is logged only for Modulate, and alpha's first argument
    // is always the diffuse colour. The order here has to match the renderer's calls exactly.
    Calls c{Ts(StageState::ColorOp, colour_op), Ts(StageState::ColorArg1, colour_arg)};
    if (colour_op == TextureOp::Modulate)
        c.push_back(Ts(StageState::ColorArg2, TextureArg::Texture));
    c.push_back(Ts(StageState::AlphaOp, alpha_op));
    c.push_back(Ts(StageState::AlphaArg1, TextureArg::Diffuse));
    if (alpha_op == TextureOp::Modulate)
        c.push_back(Ts(StageState::AlphaArg2, TextureArg::Texture));
    return c + Calls{Ts(StageState::MagFilter, filter), Ts(StageState::MinFilter, filter),
                     Ts(StageState::Address, address)};
}
// Group A: both channels modulate, linear filtering, clamped. B: both select the diffuse, point,
// wrap. C: like B but alpha modulates. D and E: both select the texture, clamped, D with point
// filtering and E with linear.
const Calls kGroupA = Group(TextureOp::Modulate, TextureArg::Diffuse, TextureOp::Modulate,
                            TextureFilter::Linear, TextureAddress::Clamp);
const Calls kGroupB = Group(TextureOp::SelectArg1, TextureArg::Diffuse, TextureOp::SelectArg1,
                            TextureFilter::Point, TextureAddress::Wrap);
const Calls kGroupC = Group(TextureOp::SelectArg1, TextureArg::Diffuse, TextureOp::Modulate,
                            TextureFilter::Point, TextureAddress::Wrap);
const Calls kGroupD = Group(TextureOp::SelectArg1, TextureArg::Texture, TextureOp::SelectArg1,
                            TextureFilter::Point, TextureAddress::Clamp);
const Calls kGroupE = Group(TextureOp::SelectArg1, TextureArg::Texture, TextureOp::SelectArg1,
                            TextureFilter::Linear, TextureAddress::Clamp);
const Calls kOver = Factors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
// Request -1 sends all of these render states, the alpha-over factors and group A, whatever was
// set before.
const Calls kReset = Calls{Rs(RenderState::CullMode, platform::d3d::kCullNone),
                           Rs(RenderState::SpecularEnable, 0),
                           Rs(RenderState::Lighting, 0),
                           Rs(RenderState::Antialias, 0),
                           Rs(RenderState::ZEnable, 0),
                           Rs(RenderState::AlphaBlendEnable, 1)} +
                     kOver + kGroupA;

// The blend cache as the program starts, read before any test has drawn.
const uint32_t kBlendCacheAtStart = g_dwBlendModeCache;

// The caches are the program's: each test gives back the values it found.
class D3DStates : public ::testing::Test {
protected:
    // The renderer draws through the global device, so the harness device is installed there and
    // logs every call.
    void SetUp() override {
        g_pD3DDevice = harness_.device;
        harness_.device->SetCallLogForTesting(&log_);
        ForgetD3DTexture();  // a new device has nothing bound
    }
    void TearDown() override {
        harness_.device->SetCallLogForTesting(nullptr);
        g_pD3DDevice = nullptr;
        // Puts back the caches read when the fixture was built, so each test leaves them as it
        // found them.
        g_dwBlendModeCache = blend_found_;
        g_pLastTexture = texture_found_;
    }
    // The calls one blend request makes after the cache was set to `from`.
    Calls Switch(int32_t from, int32_t to) {
        // A -1 first forces everything out, so the cache holds exactly `from` and the device
        // matches it before the logged request.
        SetD3DBlendMode(-1);
        SetD3DBlendMode(from);
        log_.clear();
        SetD3DBlendMode(to);
        return log_;
    }
    testsupport::D3DHarness harness_{4, 4};
    Calls log_;
    // Members initialise before SetUp, so these hold the caches as they were before the test.
    const uint32_t blend_found_ = g_dwBlendModeCache;
    platform::d3d::Surface* const texture_found_ = g_pLastTexture;
};

// From the table, modes 0 and 5 use the alpha-over factors, with mode 5 in group A. Requests 19
// and 20 send only their stage group. Requests above 22 behave like 22.
TEST_F(D3DStates, EachBlendRequestSetsOnlyWhatChanged) {
    using BF = BlendFactor;
    struct Case {
        int32_t from, to;
        Calls want;
    } cases[] = {
        {0, -1, kReset},  // always in full
        {0, 0, {}},
        {7, 8, {}},  // ONE / ONE stay with the group A states
        {8, 7, Factors(BF::One, BF::One)},
        {0, 5, Factors(BF::One, BF::InvSrcColor)},
        {12, 17, Factors(BF::Zero, BF::InvSrcColor)},
        {17, 12, Factors(BF::Zero, BF::SrcColor)},
        {17, 5, Factors(BF::One, BF::InvSrcColor) + kGroupA},
        {5, 11, kOver + kGroupB},
        {5, 18, Factors(BF::SrcColor, BF::DestColor) + kGroupB},
        {5, 19, kGroupB},  // the factors of 5 stay in force
        {20, 19, kGroupB},
        {0, 20, kGroupC},  // value 0 left exactly these factors
        {5, 20, kOver + kGroupC},
        {22, 21, kOver + kGroupD},
        {21, 22, kOver + kGroupE},
        {0, 23, kGroupE},  // above 22: the states of 22, no factors
        {22, 23, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Switch(c.from, c.to), c.want) << c.from << " -> " << c.to;
        // The cache value after request -1 is not checked here.
        if (c.to != -1) {
            EXPECT_EQ(g_dwBlendModeCache, uint32_t(c.to));
        }
    }
}

// The start value 0xFFFFFFFF matches no mode, so request 12 sends its factors and group B but none
// of the reset's render states.
TEST_F(D3DStates, TheFirstRequestOfTheProcessAppliesItsGroupWithoutAReset) {
    EXPECT_EQ(kBlendCacheAtStart, 0xFFFFFFFFu);
    g_dwBlendModeCache = kBlendCacheAtStart;
    SetD3DBlendMode(12);
    EXPECT_EQ(log_, Factors(BlendFactor::Zero, BlendFactor::SrcColor) + kGroupB);
}

TEST_F(D3DStates, TexturesAreBoundOnlyWhenTheyChange) {
    auto* a = harness_.MakeTexture(1, 1, {0});
    auto* b = harness_.MakeTexture(1, 1, {0});
    // A SetTexture entry on stage 0, with the pointer stored as uint32_t the way the log records
    // it.
    auto bind = [](platform::d3d::Surface* t) {
        return DeviceCall{DeviceCall::Kind::SetTexture, 0,
                          uint32_t(reinterpret_cast<uintptr_t>(t))};
    };
    EXPECT_EQ(SetD3DTexture(a), platform::d3d::Result::Ok);
    EXPECT_EQ(log_, Calls{bind(a)});
    log_.clear();
    SetD3DTexture(a);
    EXPECT_EQ(log_, Calls{}) << "already bound";
    SetD3DTexture(b);
    EXPECT_EQ(log_, (Calls{bind(nullptr), bind(b)})) << "the old one is unbound first";
    log_.clear();
    SetD3DTexture(nullptr);
    EXPECT_EQ(log_, Calls{bind(nullptr)});
    log_.clear();
    // A new device starts with nothing bound, whatever the cache remembered.
    SetD3DTexture(a);
    // ForgetD3DTexture clears the remembered texture, so the next bind of the same texture reaches
    // the device again.
    ForgetD3DTexture();
    log_.clear();
    SetD3DTexture(a);
    EXPECT_EQ(log_, Calls{bind(a)});
    // Unbinds at the end, so the device holds none of the harness's textures when the test
    // finishes.
    SetD3DTexture(nullptr);
}

}  // namespace
