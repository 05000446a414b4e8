// The presenters: where the picture lands in the window, the capturing presenter, and smoke
// tests of the SDL presenter under SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/capture_presenter.h"
#include "platform/window/sdl_presenter.h"
#include "support/scoped_env.h"
#include "support/temp_folders.h"

namespace {

using platform::CapturePresenter;
using platform::ScreenMode;
using platform::SdlPresenter;

TEST(Presenter, FrameFillsTheOutputWithItsAspectRatioKeptAndCentred) {
    struct Case {
        int32_t fw, fh, ow, oh;
        std::array<int32_t, 4> want;  // x, y, width, height
    };
    const Case cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
        {800, 600, 1280, 1024, {0, 32, 1280, 960}},    // tall: bars above and below
        {800, 600, 1024, 768, {0, 0, 1024, 768}},
        {800, 600, 801, 600, {0, 0, 800, 600}},  // one pixel too wide: centred, rounded down
        {1920, 1080, 800, 600, {0, 75, 800, 450}},
    };
    for (const Case& c : cases) {
        int32_t got[4];
        SdlPresenter::FitRect(c.fw, c.fh, c.ow, c.oh, got);
        EXPECT_EQ((std::array<int32_t, 4>{got[0], got[1], got[2], got[3]}), c.want)
            << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
    }
}

// The video window lies over the picture's rectangle of the frames and is scaled with them;
// a placement meant for frames of another size than the one shown (a display switched during a
// movie, before the game has drawn again) is mapped by its own size.
TEST(Presenter, TheVideoWindowIsScaledWithThePicture) {
    struct Case {
        platform::VideoPlacement placement;
        int32_t fw, fh, ow, oh;
        std::array<int32_t, 4> want;
    };
    const Case cases[] = {
        {{0, 0, 800, 600, 800, 600}, 800, 600, 800, 600, {0, 0, 800, 600}},
        // The software renderer's 800 x 600 frames on a wide display.
        {{0, 0, 800, 600, 800, 600}, 800, 600, 1920, 1080, {240, 0, 1440, 1080}},
        // Direct3D full screen: display-sized frames with the picture scaled inside them.
        {{0, 32, 1280, 960, 1280, 1024}, 1280, 1024, 1280, 1024, {0, 32, 1280, 960}},
        // The same placement while a windowed frame is still on the screen.
        {{0, 32, 1280, 960, 1280, 1024}, 800, 600, 1280, 1024, {0, 32, 1280, 960}},
        // No size given: the frame shown.
        {{100, 50, 400, 300, 0, 0}, 800, 600, 1600, 1200, {200, 100, 800, 600}},
        {{0, 0, 0, 600, 800, 600}, 800, 600, 800, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t got[4];
        SdlPresenter::PlaceVideo(c.placement, c.fw, c.fh, c.ow, c.oh, got);
        EXPECT_EQ((std::array<int32_t, 4>{got[0], got[1], got[2], got[3]}), c.want)
            << c.placement.x << "," << c.placement.y << " " << c.placement.width << "x"
            << c.placement.height << " in " << c.ow << "x" << c.oh;
    }
}

// The capturing presenter's video window: pictures only while shown, a new show starts black.
TEST(Presenter, CaptureKeepsTheVideoWindowsPictures) {
    CapturePresenter p;
    const uint32_t picture[4] = {1, 2, 3, 4};
    p.PresentVideoFrame(picture, 2, 2, 8);
    EXPECT_EQ(p.VideoFrameCount(), 0u) << "hidden";
    p.ShowVideo({0, 0, 800, 600, 800, 600, true});
    p.PresentVideoFrame(picture, 2, 2, 8);
    EXPECT_EQ(p.VideoFrameCount(), 1u);
    EXPECT_EQ(p.LastVideoFrame(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(p.LastVideoPlacement().hide_cursor);
    p.HideVideo();
    p.ShowVideo({});
    EXPECT_TRUE(p.LastVideoFrame().empty());
}

TEST(Presenter, CaptureKeepsACopyOfTheLastFrameRowByRow) {
    CapturePresenter p;
    std::vector<uint32_t> frame(3 * 2 + 2, 0xEEEEEEEEu);  // rows of 3 pixels, pitch 4 pixels
    frame[0] = 1;
    frame[4] = 2;
    frame[6] = 3;
    p.PresentFrame(frame.data(), 3, 2, 16);
    frame[0] = 99;  // the presenter holds its own copy
    EXPECT_EQ(p.FrameCount(), 1u);
    EXPECT_EQ(p.LastFrame(),
              (std::vector<uint32_t>{1, 0xEEEEEEEEu, 0xEEEEEEEEu, 2, 0xEEEEEEEEu, 3}));
    p.PresentFrame(frame.data(), 3, 2, 8);  // pitch shorter than a row: refused
    EXPECT_EQ(p.FrameCount(), 1u);
}

TEST(Presenter, SdlPresenterShowsFramesFromAnotherThreadAndFailsRequestsAfterShutdown) {
    const testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        SdlPresenter presenter(window);
        if (!presenter.IsReady()) GTEST_SKIP() << "no renderer: " << SDL_GetError();
        EXPECT_FALSE(presenter.ShowNewestFrame());  // nothing handed over yet

        std::vector<uint32_t> frame(800 * 600, 0xFF336699u);
        std::atomic<bool> requestDone{false};
        std::atomic<bool> requestOk{false};
        std::thread game([&] {
            presenter.PresentFrame(frame.data(), 800, 600, 3200);
            requestOk = presenter.EnterFullscreen(ScreenMode{800, 600, 32, 0});
            requestDone = true;
        });
        // The UI loop: wake on the presenter's event, serve and show.
        bool shown = false;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((!shown || !requestDone) && std::chrono::steady_clock::now() < until) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 50) && e.type == presenter.WakeEventType()) {
                presenter.ServeDisplayRequests();
                shown = presenter.ShowNewestFrame() || shown;
            }
        }
        game.join();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(requestDone);
        EXPECT_TRUE(presenter.ShowNewestFrame(true));  // an expose draws the last frame again
        if (requestOk) presenter.LeaveFullscreen();    // on the UI thread: carried out at once

        presenter.Shutdown();
        auto start = std::chrono::steady_clock::now();
        bool ok = true;
        std::thread late([&] { ok = presenter.EnterFullscreen(ScreenMode{800, 600, 32, 0}); });
        late.join();
        EXPECT_FALSE(ok);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace

namespace {

TEST(Presenter, PointerPositionsArriveInTheFramesPixels) {
    const testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    // Full screen on a 1024 x 768 display that shows an 800 x 600 frame scaled up.
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        SdlPresenter presenter(window);
        if (!presenter.IsReady()) GTEST_SKIP() << "no renderer: " << SDL_GetError();
        std::vector<uint32_t> frame(800 * 600, 0xFF336699u);
        presenter.PresentFrame(frame.data(), 800, 600, 3200);
        ASSERT_TRUE(presenter.ShowNewestFrame());
        struct Case {
            int x, y, want_x, want_y;
        } cases[] = {{0, 0, 0, 0}, {512, 384, 400, 300}, {1023, 767, 799, 599}};
        for (const Case& c : cases) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = SDL_GetWindowID(window);
            e.button.x = c.x;
            e.button.y = c.y;
            SDL_PushEvent(&e);
            SDL_Event got{};
            bool found = false;
            for (int attempt = 0; attempt < 10 && !found; ++attempt) {
                while (!found && SDL_PollEvent(&got)) found = got.type == SDL_MOUSEBUTTONDOWN;
            }
            ASSERT_TRUE(found) << c.x;
            EXPECT_EQ(got.button.x, c.want_x) << c.x;
            EXPECT_EQ(got.button.y, c.want_y) << c.y;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace

namespace {

// The video window over the frame in the SDL presenter: black until its first picture, then
// the picture stretched over its place (scaled with the frame on a larger output); presses are
// on it only while it is shown, and hiding it shows the frame again.
TEST(Presenter, SdlPresenterDrawsTheVideoWindowOverTheFrame) {
    const testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        SdlPresenter presenter(window);
        if (!presenter.IsReady()) GTEST_SKIP() << "no renderer: " << SDL_GetError();
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        // The output pixel at (x, y) as 0xRRGGBB.
        auto pixel = [&](int x, int y) {
            uint32_t argb = 0;
            SDL_Rect one{x, y, 1, 1};
            SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &argb, 4);
            return argb & 0xFFFFFFu;
        };
        std::vector<uint32_t> frame(800 * 600, 0xFF336699u);
        presenter.PresentFrame(frame.data(), 800, 600, 3200);
        // The right half of the 800 x 600 picture.
        presenter.ShowVideo({400, 0, 400, 600, 800, 600, false});
        ASSERT_TRUE(presenter.ShowNewestFrame());
        EXPECT_EQ(pixel(700, 400), 0x000000u) << "black before the first picture";
        EXPECT_EQ(pixel(300, 400), 0x336699u);

        const uint32_t red[4] = {0x00FF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u};
        presenter.PresentVideoFrame(red, 2, 2, 8);
        ASSERT_TRUE(presenter.ShowNewestFrame());
        EXPECT_EQ(pixel(700, 400), 0xFF0000u);
        EXPECT_EQ(pixel(1020, 760), 0xFF0000u) << "scaled with the frame to the output";
        EXPECT_EQ(pixel(500, 400), 0x336699u);
        // Points of the frame shown, as the pointer mapping gives them.
        EXPECT_TRUE(presenter.IsOverVideo(600, 300));
        EXPECT_FALSE(presenter.IsOverVideo(300, 300));

        presenter.HideVideo();
        presenter.PresentVideoFrame(red, 2, 2, 8);  // too late: dropped
        ASSERT_TRUE(presenter.ShowNewestFrame());
        EXPECT_EQ(pixel(700, 400), 0x336699u);
        EXPECT_FALSE(presenter.IsOverVideo(600, 300));
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// The start-up benchmark's log: written only when its variable names a file, one line per frame
// shown with the wall-clock time and whether the frame had a picture or one colour only.
TEST(Presenter, SdlPresenterNotesFramesShownOnlyWhenTheBenchmarkAsks) {
    const testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    testsupport::TempFolders folders;
    const std::filesystem::path log = folders.Root() / "frame_times";
    std::vector<uint32_t> blank(800 * 600, 0xFF000000u);
    std::vector<uint32_t> picture = blank;
    picture[800 * 300 + 400] = 0xFFFFFFFFu;
    for (bool asked : {false, true}) {
        const testsupport::ScopedEnv bench("MOVRA_BENCH_FRAME_TIMES",
                                           asked ? log.c_str() : nullptr);
        SdlPresenter presenter(window);
        if (!presenter.IsReady()) GTEST_SKIP() << "no renderer: " << SDL_GetError();
        for (const std::vector<uint32_t>* frame : {&blank, &picture}) {
            presenter.PresentFrame(frame->data(), 800, 600, 3200);
            ASSERT_TRUE(presenter.ShowNewestFrame());
        }
        EXPECT_EQ(std::filesystem::exists(log), asked);
    }
    std::ifstream in(log);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    for (const char* want : {"blank", "picture"}) {
        long long ns = 0;
        std::string kind;
        ASSERT_TRUE(in >> ns >> kind);
        EXPECT_EQ(kind, want);
        EXPECT_LE(ns, now_ns);
        EXPECT_GT(ns, now_ns - 60'000'000'000LL);
    }
    std::string more;
    EXPECT_FALSE(in >> more);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
