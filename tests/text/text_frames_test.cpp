// Text drawn by the software renderer's frames: the reveal stepped by each frame, the glyph
// passes between the priority bands, the sweep at the end of the frame.
#include <gtest/gtest.h>

#include <vector>

#include "common/player_settings.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "platform/d3d/device_host.h"
#include "platform/font/fake_font_provider.h"
#include "platform/window/capture_presenter.h"
#include "support/graphics_scene.h"
#include "support/sample_game_text.h"
#include "support/scoped_presenter.h"
#include "text/soft_glyphs.h"
#include "text/text_box_attributes.h"
#include "text/text_reveal.h"

namespace engine {
namespace {

// Pixels of the sample line's area (y 420 to 539) that differ from the frame without text.
uint32_t TextPixels(const uint32_t* canvas, const std::vector<uint32_t>& without_text) {
    uint32_t count = 0;
    for (size_t i = 420 * 800; i < 540 * 800; ++i) count += canvas[i] != without_text[i];
    return count;
}

TEST(TextFrames, SoftwareFramesRevealTheSampleLineBetweenThePriorityBands) {
    platform::ScopedFakeFonts fonts;
    platform::CapturePresenter window;
    testsupport::ScopedPresenter presenter(&window);
    g_dwTextSpeed = 50;
    {
        testsupport::SoftGraphics graphics;
        graphics.WriteImage("band.epa", 800, 20, 0xFF0000FF);
        ASSERT_TRUE(graphics.Start());
        AddColorObject(0, 0xFF404040, 1, 0);                // level 0: under the text
        const uint32_t band = AddObject("band", 0, 31, 0);  // level 1: over it
        SetObjectPosition(testsupport::Object(band), 0, 450, 0);
        ASSERT_EQ(InitTextEngine(), 1u);
        DrawFrame();
        const std::vector<uint32_t> without_text(graphics.Canvas(), graphics.Canvas() + 800 * 600);

        ASSERT_EQ(testsupport::ShowSampleText(), 100);
        std::vector<uint32_t> per_frame;
        for (int frame = 0; frame < 100 && IsTextRevealRunning(); ++frame) {
            const uint32_t presented = window.FrameCount();
            DrawFrame();
            PresentToWindow();
            EXPECT_EQ(window.FrameCount(), presented + 1) << "frame " << frame;
            per_frame.push_back(TextPixels(graphics.Canvas(), without_text));
        }
        // Text standing still lets the renderer keep its still frame.
        const uint32_t presented = window.FrameCount();
        for (int frame = 0; frame < 3; ++frame) {
            DrawFrame();
            PresentToWindow();
        }
        EXPECT_LE(window.FrameCount(), presented + 1);
        const uint32_t still = window.FrameCount();
        MoveTextBoxBy(FindTextBox(100), 0, 1);  // a change of the text is drawn again
        DrawFrame();
        PresentToWindow();
        EXPECT_EQ(window.FrameCount(), still + 1);
        MoveTextBoxBy(FindTextBox(100), 0, -1);
        ASSERT_GT(per_frame.size(), 10u);
        EXPECT_EQ(per_frame.front(), 0u);  // the first frame starts the first glyph's fade
        for (size_t f = 1; f < per_frame.size(); ++f) EXPECT_GE(per_frame[f], per_frame[f - 1]);
        EXPECT_GT(per_frame[2], 0u);  // one character after another
        EXPECT_LT(per_frame[2], per_frame.back());
        // The level-1 band covers the glyphs of level 0.
        for (int32_t y = 450; y < 470; ++y) {
            for (int32_t x = 0; x < 800; ++x) {
                ASSERT_EQ(graphics.Pixel(x, y), without_text[size_t(y) * 800 + x]) << x << "," << y;
            }
        }
        // Cleared text is freed by the sweep at the end of the next frame.
        ClearTextBox(FindTextBox(100));
        DrawFrame();
        EXPECT_EQ(TextPixels(graphics.Canvas(), without_text), 0u);
        for (uint32_t slot = 0; slot < kSoftGlyphSlots; ++slot)
            EXPECT_EQ(SoftGlyphAt(slot), nullptr);
        TermTextEngine();
    }
}

}  // namespace
}  // namespace engine
