// Text drawn by the Direct3D renderer's frames: the sample game's line against the software
// renderer's frame of the same scene, the line brought back after the display device was lost,
// and the real fonts on the Direct3D glyph back end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "common/player_settings.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_properties.h"
#include "platform/d3d/device_host.h"
#include "platform/font/fake_font_provider.h"
#include "platform/window/capture_presenter.h"
#include "support/d3d_graphics.h"
#include "support/graphics_scene.h"
#include "support/sample_game_text.h"
#include "text/d3d_glyphs.h"
#include "text/glyph_atlases.h"
#include "text/text_box_attributes.h"
#include "text/text_reveal.h"

namespace engine {
namespace {

constexpr uint32_t kSinglePassGlyphs = 1u << 4;
constexpr size_t kPixels = 800 * 600;

uint32_t Rgb(uint32_t pixel) {
    return pixel & 0xFFFFFFu;
}

// The scene both renderers draw: a grey background at level 0, under the text, and a blue
// band at level 1 across the line's second half-row, over it.
struct SceneFrames {
    std::vector<uint32_t> plain;  // before the text
    std::vector<uint32_t> text;   // with the whole line shown
};

template <typename Graphics>
SceneFrames DrawSampleScene(Graphics& graphics, const std::function<std::vector<uint32_t>()>& frame,
                            uint32_t graphics_options = 0) {
    SceneFrames frames;
    graphics.WriteImage("band.epa", 800, 20, 0xFF0000FF);
    if (!graphics.Start()) return frames;
    g_dwGraphicsOptions = graphics_options;
    AddColorObject(0, 0xFF404040, 1, 0);
    SetObjectPosition(testsupport::Object(AddObject("band", 0, 31, 0)), 0, 450, 0);
    InitTextEngine();
    DrawFrame();
    frames.plain = frame();
    testsupport::ShowSampleText();
    FinishAllTextReveal();
    DrawFrame();
    frames.text = frame();
    TermTextEngine();
    g_dwGraphicsOptions = 0;
    return frames;
}

SceneFrames SoftwareFrames() {
    testsupport::SoftGraphics graphics;
    return DrawSampleScene(graphics, [&graphics] {
        return std::vector<uint32_t>(graphics.Canvas(), graphics.Canvas() + kPixels);
    });
}

SceneFrames Direct3DFrames(uint32_t graphics_options) {
    testsupport::D3DGraphics graphics;
    return DrawSampleScene(
        graphics, [&graphics] { return graphics.Frame(); }, graphics_options);
}

// The pixels the text changed.
std::vector<bool> Ink(const SceneFrames& frames) {
    std::vector<bool> ink(kPixels);
    for (size_t i = 0; i < kPixels; ++i) ink[i] = Rgb(frames.text[i]) != Rgb(frames.plain[i]);
    return ink;
}

bool InkNear(const std::vector<bool>& ink, int32_t x, int32_t y, int32_t reach) {
    for (int32_t dy = -reach; dy <= reach; ++dy) {
        for (int32_t dx = -reach; dx <= reach; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < 800 && ny >= 0 && ny < 600 && ink[size_t(ny) * 800 + nx]) {
                return true;
            }
        }
    }
    return false;
}

int32_t ChannelDistance(uint32_t a, uint32_t b) {
    int32_t most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        most =
            std::max(most, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
    }
    return most;
}

TEST(D3DTextFrames, BothRenderersShowTheSampleLineInTheSamePlaces) {
    platform::ScopedFakeFonts fonts;
    platform::CapturePresenter window;
    platform::d3d::SetPresenter(&window);
    const SceneFrames soft = SoftwareFrames();
    const SceneFrames single = Direct3DFrames(kSinglePassGlyphs);
    const SceneFrames full = Direct3DFrames(0);
    platform::d3d::SetPresenter(nullptr);
    ASSERT_FALSE(soft.text.empty() || single.text.empty() || full.text.empty());
    const std::vector<bool> soft_ink = Ink(soft), single_ink = Ink(single), full_ink = Ink(full);
    size_t inked = 0;
    for (size_t i = 0; i < kPixels; ++i) inked += soft_ink[i];
    ASSERT_GT(inked, 1000u);

    // Single pass draws what the software renderer draws: the face alone, in the colour of the
    // glyph that opened the atlas (white here, as the line is), pixel for pixel; the two blends
    // round differently by a step or two.
    for (size_t i = 0; i < kPixels; ++i) {
        ASSERT_EQ(single_ink[i], soft_ink[i]) << i % 800 << "," << i / 800;
        if (soft_ink[i]) {
            ASSERT_LE(ChannelDistance(single.text[i], soft.text[i]), 3)
                << i % 800 << "," << i / 800;
        }
    }
    // The full passes add the outline round every glyph, at most two pixels out, and draw the
    // face over it: where the software face is fully inked, the Direct3D one is its colour.
    size_t outline = 0;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) {
            const size_t i = size_t(y) * 800 + x;
            if (soft_ink[i]) {
                ASSERT_TRUE(full_ink[i]) << x << "," << y;
            }
            if (full_ink[i]) {
                ASSERT_TRUE(InkNear(soft_ink, x, y, 2)) << x << "," << y;
            }
            outline += full_ink[i] && !soft_ink[i];
            if (Rgb(soft.text[i]) == 0xFEFEFE) {
                ASSERT_EQ(Rgb(full.text[i]), 0xFFFFFFu) << x << "," << y;
            }
        }
    }
    EXPECT_GT(outline, inked / 10);
    // The level-1 band covers the glyphs of level 0 in every frame.
    for (const SceneFrames* frames : {&soft, &single, &full}) {
        for (size_t i = 450 * 800; i < 470 * 800; ++i) {
            ASSERT_EQ(Rgb(frames->text[i]), Rgb(frames->plain[i]));
        }
    }
}

TEST(D3DTextFrames, TheLineComesBackAfterTheDeviceWasLost) {
    platform::ScopedFakeFonts fonts;
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    AddColorObject(0, 0xFF404040, 1, 0);
    g_dwTextSpeed = 50;
    ASSERT_EQ(InitTextEngine(), 1u);
    auto reveal = [&] {
        for (int frame = 0; frame < 100 && IsTextRevealRunning(); ++frame) {
            graphics.host.clock->Advance(33);
            DrawFrame();
        }
        DrawFrame();
    };
    ASSERT_EQ(testsupport::ShowSampleText(), 100);
    reveal();
    const std::vector<uint32_t> shown = graphics.Frame();

    // The line again, lost half-way: first only an atlas's texture, then the display too.
    ClearTextBox(FindTextBox(100));
    testsupport::ShowSampleText();
    for (int frame = 0; frame < 5; ++frame) {
        graphics.host.clock->Advance(33);
        DrawFrame();
    }
    GlyphAtlasAt(0).texture->LoseForTesting();
    EXPECT_EQ(IsGraphicsLost(), 1u);
    platform::d3d::LoseAllVideoMemorySurfaces();
    // The game thread draws nothing while the display is lost; time goes on.
    graphics.host.clock->Advance(1000);
    ReleaseGraphicsDevice(0);
    // A restore that cannot make the atlases' textures fails, and the next one succeeds.
    graphics.host.Config().maxTextureWidth = 128;
    graphics.host.ApplyConfig();
    EXPECT_EQ(RestoreGraphicsDevice(), 0u);
    graphics.host.Config().maxTextureWidth = 2048;
    graphics.host.ApplyConfig();
    ReleaseGraphicsDevice(0);
    ASSERT_EQ(RestoreGraphicsDevice(), 1u);
    EXPECT_EQ(IsGraphicsLost(), 0u);

    // The first upload after the restore keeps finding the texture busy: the glyphs of that
    // atlas are left out of the frame's level-0 pass, and the level-1 pass uploads it.
    FinishAllTextReveal();
    graphics.host.Faults().lockBusyCount = 300;
    DrawFrame();
    EXPECT_EQ(GlyphAtlasAt(0).state, kGlyphAtlasReady);
    EXPECT_NE(graphics.Frame(), shown);
    DrawFrame();
    EXPECT_EQ(graphics.Frame(), shown);

    // Text standing still keeps the still frame; a change of the text is drawn again.
    DrawFrame();
    std::vector<platform::d3d::DeviceCall> calls;
    g_pD3DDevice->SetCallLogForTesting(&calls);
    DrawFrame();
    EXPECT_TRUE(calls.empty());
    MoveTextBoxBy(FindTextBox(100), 0, 1);
    DrawFrame();
    EXPECT_FALSE(calls.empty());
    g_pD3DDevice->SetCallLogForTesting(nullptr);
    TermTextEngine();
}

TEST(D3DTextFrames, RealFontsDrawTheLineInsideItsBox) {
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    ASSERT_EQ(InitTextEngine(), 1u);
    DrawFrame();
    const std::vector<uint32_t> plain = graphics.Frame();
    ASSERT_EQ(testsupport::ShowSampleText(), 100);
    FinishAllTextReveal();
    // Codes the font has no character for take their place and draw nothing: a user-defined
    // character, bytes no character starts with, a special glyph without a glyph file.
    stColorInfo style{};
    style.dwFaceColor[0] = 0xFFFFFF;
    int32_t x = 10;
    for (uint16_t code : {uint16_t(0x40F0), uint16_t(0x80), uint16_t(0xFD), uint16_t(0xFF07)}) {
        GlyphHandle glyph = CreateGameFontGlyph(code, &style, 0);
        ASSERT_NE(glyph, nullptr) << code;
        SetGlyphPos(glyph, x, 10);
        x += 40;
    }
    DrawFrame();
    const std::vector<uint32_t> frame = graphics.Frame();
    size_t inked = 0;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) {
            const size_t i = size_t(y) * 800 + x;
            if (frame[i] == plain[i]) continue;
            ++inked;
            // The box, the ruby's band above it, and the outline's reach.
            ASSERT_TRUE(x >= 98 && x < 702 && y >= 440 - 16 - 2 && y < 542) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 14u * 100u) << "every character of the line leaves ink";
    TermTextEngine();
}

}  // namespace
}  // namespace engine
