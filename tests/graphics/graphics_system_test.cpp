/*
 * Tests graphics start-up, the entry points with graphics down, and the order of work in a frame.
 * The spiral and frame tests start the software renderer through a helper. The start-up tests swap
 * in a scripted Direct3D back end and a main window that write to one shared log, so device
 * set-up, release, window restoring and drawing can be compared as one ordered list, and a
 * question callback counts how often the user is asked about colours and answers from a flag.
 */
#include "graphics/graphics_system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/main_window_link.h"
#include "graphics/d3d_back_end.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "support/graphics_scene.h"
#include "support/thum_writer.h"

namespace {

using namespace engine;

TEST(GraphicsSystem, TheSpiralVisitsEveryBlockOnceClockwiseInwards) {
    testsupport::SoftGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    // An 800 x 600 screen in 100-pixel blocks is 8 x 6 = 48 blocks.
    ASSERT_EQ(g_nSpiralBlocks, 48);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 48; ++i) {
        const SpiralBlock b = g_pSpiralBlocks[i];
        EXPECT_EQ(b.x % 100, 0);
        EXPECT_EQ(b.y % 100, 0);
        EXPECT_TRUE(b.x >= 0 && b.x < 800 && b.y >= 0 && b.y < 600);
        seen.insert({b.x, b.y});
    }
    // 48 distinct positions among 48 entries means each block appears exactly once.
    EXPECT_EQ(seen.size(), 48u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_pSpiralBlocks[i].x, i * 100);
        EXPECT_EQ(g_pSpiralBlocks[i].y, 0);
    }
    // After the top row ends at x 700, the spiral turns down the right column.
    EXPECT_EQ(g_pSpiralBlocks[8].x, 700);
    EXPECT_EQ(g_pSpiralBlocks[8].y, 100);
    // The last three blocks run leftwards along row 300.
    const int tail[3][2] = {{400, 300}, {300, 300}, {200, 300}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_pSpiralBlocks[45 + i].x, tail[i][0]);
        EXPECT_EQ(g_pSpiralBlocks[45 + i].y, tail[i][1]);
    }
}

// A back end that records what it is asked and answers its set-up from a script.
class FakeDirect3D : public Direct3DBackEnd {
public:
    std::vector<uint32_t> init_results;
    std::vector<std::string> log;

    uint32_t InitD3D(bool full_screen) override {
        log.push_back(full_screen ? "init full" : "init");
        // Scripted results are taken front first; once the script is used up every further set-up
        // answers kD3DReady.
        const uint32_t r = init_results.empty() ? kD3DReady : init_results.front();
        if (!init_results.empty()) init_results.erase(init_results.begin());
        return r;
    }
    void ReleaseD3D() override { log.push_back("release"); }
    void RenderFrame(bool, bool, bool) override { log.push_back("render"); }
    void Present(bool) override { log.push_back("present"); }
};

// The main window, which notes in the back end's log when it is brought back from the task bar.
class TaskBarWindow : public MainWindowTarget {
public:
    // Writes into the back end's log so window actions interleave with device calls in the order
    // they happen.
    explicit TaskBarWindow(std::vector<std::string>* log) : log_(log) {}
    intptr_t WndProc(uint32_t, uintptr_t, intptr_t) override { return 0; }
    void Minimize() override { log_->push_back("minimise window"); }
    void Restore() override { log_->push_back("restore window"); }
    bool TakeDirtyRect(RECT*) override { return false; }

private:
    std::vector<std::string>* log_;
};

class GraphicsStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        SetDirect3DBackEnd(&d3d_);
        SetMainWindowTarget(&window_);
        questions_ = 0;
        answer_yes_ = false;
        // The callback is a lambda without captures, so the count and answer it uses are static
        // members.
        SetGraphicsStartupUi({[](const char*) {
            ++questions_;
            return answer_yes_;
        }});
        // Display option 2 before each test lets the colour test see it reset to 0.
        g_dwDisplayOption.store(2);
    }
    void TearDown() override {
        ShutdownGraphics();
        SetDirect3DBackEnd(nullptr);
        ClearMainWindowTarget(&window_);
        SetGraphicsStartupUi({});
        g_dwDisplayOption.store(0);
    }
    static int questions_;
    static bool answer_yes_;
    FakeDirect3D d3d_;
    TaskBarWindow window_{&d3d_.log};
    testsupport::ImageStoreFolder folder_;
};
int GraphicsStartUp::questions_;
bool GraphicsStartUp::answer_yes_;

TEST_F(GraphicsStartUp, ADeviceThatCannotBeSetUpLeavesGraphicsDown) {
    // Set-up fails outright: InitGraphics returns 0 and the user is never asked.
    d3d_.init_results = {kD3DFailed};
    EXPECT_EQ(InitGraphics("t", RENDERER_D3D), 0u);
    EXPECT_EQ(g_bGraphicsUp, 0u);
    EXPECT_EQ(questions_, 0);
}

TEST_F(GraphicsStartUp, TheStandInDirect3DReportsFailureSoStartUpFallsBack) {
    // With no back end set, a Direct3D start fails and a following software start succeeds.
    SetDirect3DBackEnd(nullptr);
    EXPECT_EQ(InitGraphics("t", RENDERER_D3D), 0u);
    EXPECT_EQ(InitGraphics("t", RENDERER_SOFT), 1u);
    EXPECT_EQ(g_dwRenderer, RENDERER_SOFT);
}

TEST_F(GraphicsStartUp, AnsweringYesToTheColourQuestionStartsTheSoftwareRenderer) {
    // Wrong colours make start-up ask once; yes releases the device, restores the window and
    // switches to software, keeping the full-screen bit.
    d3d_.init_results = {kD3DColoursWrong};
    answer_yes_ = true;
    EXPECT_EQ(InitGraphics("t", RENDERER_D3D | RENDERER_FULL_SCREEN), 1u);
    EXPECT_EQ(g_dwRenderer, RENDERER_SOFT | RENDERER_FULL_SCREEN);
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(d3d_.log, (std::vector<std::string>{"init full", "release", "restore window"}));
    EXPECT_EQ(g_dwDisplayOption.load(), 0u);  // the software full screen is 800 x 600
}

TEST_F(GraphicsStartUp, AnsweringNoKeepsDirect3DUnlessItCannotBeSetUpAtAll) {
    // After no, Direct3D is set up again; the second wrong-colours result does not ask again, and
    // the device then renders and presents a frame.
    d3d_.init_results = {kD3DColoursWrong, kD3DColoursWrong};
    EXPECT_EQ(InitGraphics("t", RENDERER_D3D), 1u);
    EXPECT_EQ(g_dwRenderer, RENDERER_D3D);
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(d3d_.log, (std::vector<std::string>{"init", "release", "restore window", "init",
                                                  "render", "present"}));
    ShutdownGraphics();

    d3d_.log.clear();
    // If the second set-up fails outright, start-up gives up with graphics down.
    d3d_.init_results = {kD3DColoursWrong, kD3DFailed};
    EXPECT_EQ(InitGraphics("t", RENDERER_D3D), 0u);
    EXPECT_EQ(g_bGraphicsUp, 0u);
}

TEST(GraphicsDown, EveryEntryPointAnswersAsGraphicsDown) {
    // GetScreenRect must leave the rectangle untouched while graphics are down.
    RECT untouched{1, 2, 3, 4};
    GetScreenRect(&untouched);
    EXPECT_EQ(untouched.right, 3);
    // A transition step answers 1 with graphics down, while the other queries answer 0.
    EXPECT_EQ(StepTransition(0, 100), 1u);
    EXPECT_EQ(RestoreGraphicsDevice(), 0u);
    EXPECT_EQ(RecreateDirectDraw(), 0u);
    EXPECT_EQ(IsGraphicsLost(), 0u);
    const RECT rect{0, 0, 10, 10};
    EXPECT_FALSE(PresentRectToWindow(&rect));
    EXPECT_EQ(StartTransition(1, 100), 0u);
    EXPECT_EQ(StartFadeFromColor(1, 100, 0), 0u);
    EXPECT_EQ(StartFadeToColor(1, 100, 0), 0u);
    EXPECT_EQ(StartRuleTransition("rule", 100), 0u);
    EXPECT_EQ(SaveThumbnail("thumb000.gra"), 0u);
    EXPECT_EQ(AddColorObject(0, 0xFF000000, 1, 0), 0u);
    // These calls return nothing; they must return without bringing graphics up.
    DrawFrame();
    PresentToWindow();
    EndTransition();
    DrawPriorityRange(0, 100);
    ReleaseGraphicsDevice(1);
    ToggleFullscreen();
    EXPECT_EQ(g_bGraphicsUp, 0u);
}

TEST(GraphicsFrame, TheFrameEndsWithPurgeSnapshotAndGlyphSweep) {
    testsupport::SoftGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    std::vector<std::string> log;
    GraphicsHooks hooks;
    hooks.update_animations = [&] { log.push_back("animations"); };
    hooks.update_text_reveal = [&] { log.push_back("reveal"); };
    hooks.draw_glyphs_soft = [&](int pass, bool) {
        log.push_back("glyphs " + std::to_string(pass));
    };
    hooks.sweep_glyph_objects = [&] {
        // Records whether the snapshot count already equals the object count when the sweep runs,
        // which shows the snapshot is taken before the sweep.
        log.push_back(g_nSnapshotObjects == g_nObjects ? "sweep after snapshot" : "sweep");
    };
    hooks.end_transition_soft = [&] { log.push_back("end"); };
    InstallGraphicsHooks(hooks);
    AddColorObject(0, 0xFF000000, 1, 0);
    DrawFrame();
    EndTransition();
    // Animations and text reveal run first, then both glyph passes, then the sweep after the
    // snapshot; EndTransition runs its own hook and sweeps again.
    EXPECT_EQ(log,
              (std::vector<std::string>{"animations", "reveal", "glyphs 0", "glyphs 1",
                                        "sweep after snapshot", "end", "sweep after snapshot"}));
    // A null rectangle is accepted.
    GetScreenRect(nullptr);
    RECT screen{};
    GetScreenRect(&screen);
    EXPECT_EQ(screen.right, 800);
    EXPECT_EQ(screen.bottom, 600);
}

TEST(GraphicsFrame, AWrittenThumbnailIsReadAgainNotTakenFromTheCache) {
    testsupport::SoftGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    graphics.WriteProgramFile("save/thumb001.gra",
                              testsupport::WriteThum(2, 2, std::vector<uint8_t>(16, 7)));
    // The thumbnail is cached before SaveThumbnail rewrites it.
    void* old = LoadCachedImage(IMAGE_SHAREABLE, "thumb001.gra", nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(SaveThumbnail("thumb001.gra"), 1u);
    // Saving renames the cached slot to the retired name, and the old pointer stays valid until
    // its holder releases it.
    EXPECT_STREQ(FindCacheEntryByPointer(old)->name, kRetiredImageName);
    void* fresh = LoadCachedImage(IMAGE_SHAREABLE, "thumb001.gra", nullptr, nullptr, nullptr,
                                  nullptr, nullptr, 0);
    // The next load reads the file again into a new slot.
    EXPECT_NE(fresh, old);
    ReleaseImage(old);
    ReleaseImage(fresh);
}

}  // namespace
