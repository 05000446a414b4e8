// The game thread waiting for the text reveal: each turn of the wait draws a software frame,
// which steps the reveal; the wait ends in the turn after the last glyph reached full alpha.
#include <gtest/gtest.h>

#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "graphics/graphics_system.h"
#include "graphics/soft_renderer.h"
#include "platform/d3d/device_host.h"
#include "platform/font/fake_font_provider.h"
#include "platform/os/fake_clock.h"
#include "platform/window/capture_presenter.h"
#include "script/engine_services.h"
#include "script/turn_steps.h"
#include "script/wait_modes.h"
#include "support/graphics_scene.h"
#include "support/sample_game_text.h"
#include "support/scoped_presenter.h"
#include "text/soft_glyphs.h"
#include "text/text_box_attributes.h"
#include "text/text_reveal.h"

namespace engine {
namespace {

// The engine's services, drawing each frame through the graphics core.
class DrawingServices : public EngineServices {
public:
    DrawingServices() { SetGameServices(this); }
    ~DrawingServices() override { SetGameServices(nullptr); }
    void DrawFrame() override {
        ::engine::DrawFrame();
        ++frames;
    }
    int frames = 0;
};

// The sum of every pixel's red channel over the sample line's area: it grows as glyphs fade in.
uint64_t Brightness(const uint32_t* canvas) {
    uint64_t sum = 0;
    for (size_t i = 400 * 800; i < 540 * 800; ++i) sum += (canvas[i] >> 16) & 0xFF;
    return sum;
}

TEST(TextRevealWait, TheWaitEndsTheTurnAfterTheLastGlyphIsShown) {
    const uint32_t kStart = 0xFFFFFF00u;  // the waits cross the clock's wrap
    platform::ScopedFakeClock clock(kStart);
    platform::ScopedFakeFonts fonts;
    platform::CapturePresenter window;
    testsupport::ScopedPresenter presenter(&window);
    g_dwTextSpeed = 50;  // 26 apart, 50 a frame, 20 frames of fade
    g_dwInputFlags = 0;  // neither skipping nor auto mode
    {
        testsupport::SoftGraphics graphics;
        ASSERT_TRUE(graphics.Start());
        DrawingServices services;
        services.InitTextEngine();
        ASSERT_EQ(testsupport::ShowSampleText(), 100);

        GameTurn turn;
        turn.dwGameMode = WAIT_TEXT;
        std::vector<uint64_t> brightness;
        int turns = 0;
        while (turn.dwGameMode == WAIT_TEXT && turns < 100) {
            clock->Advance(kFrameMs);
            RunWaitModeWork(turn);
            brightness.push_back(Brightness(graphics.Canvas()));
            ++turns;
        }
        // The line's last base character (the 14th) starts at 13 x 26 = 338, reached in frame 8;
        // its fade ends in frame 28, so the 29th turn finds the reveal over and ends the wait.
        EXPECT_EQ(turn.dwGameMode, WAIT_NONE);
        ASSERT_EQ(turns, 29);
        EXPECT_EQ(services.frames, 29);
        for (size_t t = 1; t < 28; ++t) EXPECT_GT(brightness[t], brightness[t - 1]) << t;
        EXPECT_EQ(brightness[28], brightness[27]);

        // A wait that ends with a click mark goes on to the click wait once the text is shown.
        ClearTextBox(FindTextBox(100));
        testsupport::ShowSampleText();
        turn.dwGameMode = WAIT_TEXT_CLICK;
        services.FinishAllTextReveal();  // the player's click during the reveal
        RunWaitModeWork(turn);
        EXPECT_EQ(turn.dwGameMode, WAIT_CLICK);
        EXPECT_EQ(Brightness(graphics.Canvas()), brightness.back());
        services.TermTextEngine();
    }
}

}  // namespace
}  // namespace engine
