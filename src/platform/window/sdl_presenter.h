// The presenter of the real program: frames shown in the main window through an SDL
// streaming texture.
//
// How the window code drives it (all on the UI thread, which owns SDL video):
// - make it with the main window and its renderer once the window exists;
// - whenever an event of type WakeEventType() arrives, call ServeDisplayRequests() and then
//   ShowNewestFrame(); on an expose or resize, call ShowNewestFrame(true) to draw the last
//   frame again;
// - when the UI loop ends, call Shutdown() before destroying the window: display-mode calls
//   waiting on the game thread fail at once, and so does every later one.
//
// The game thread calls the Presenter methods. A frame is copied and the UI thread woken; the
// UI thread uploads the newest frame and draws it centred, scaled to fit with its aspect
// ratio kept (black bars fill the rest), which matters in full screen where the window is
// the display's size. Display-mode calls are carried out on the UI thread; the game thread
// waits for them at most kRequestTimeoutMs. A movie's video window is drawn over the frame,
// scaled with it; the window code asks IsOverVideo to give a press on it to the video window.
//
// For the start-up benchmark only (bench/first_frame.sh): when the environment variable
// MOVRA_BENCH_FRAME_TIMES names a file, the time each of the first frames reached the window is
// appended to it. Nothing is written without the variable.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window/presenter.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class SdlPresenter : public Presenter {
public:
    static constexpr uint32_t kRequestTimeoutMs = 5000;

    // UI thread. Makes a renderer of SDL's choice for the window and reads the display's modes.
    explicit SdlPresenter(SDL_Window* window);
    // UI thread. Draws through the given renderer (made for the window; the presenter owns it
    // from here, and null shows nothing) and reads the display's modes.
    SdlPresenter(SDL_Window* window, SDL_Renderer* renderer);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // False when SDL could not give a renderer; the presenter then shows nothing.
    bool IsReady() const { return renderer_ != nullptr; }
    // The SDL event type that wakes the UI loop.
    uint32_t WakeEventType() const { return wakeEvent_; }

    // UI thread: shows the newest frame if one arrived since the last call (or always when
    // redraw is set). Returns true when something was drawn.
    bool ShowNewestFrame(bool redraw = false);
    // UI thread: carries out the display-mode calls waiting from the game thread.
    void ServeDisplayRequests();
    // UI thread: reads the display's modes again (after a display change).
    void RefreshModes();
    // UI thread: the UI loop is over.
    void Shutdown();
    // UI thread: whether a point of the frame shown (as the pointer mapping gives it) lies on
    // the video window.
    bool IsOverVideo(int32_t x, int32_t y);

    // Presenter, from any thread.
    void PresentFrame(const uint32_t* pixels, int32_t width, int32_t height,
                      int32_t pitchBytes) override;
    std::vector<ScreenMode> ListModes() override;
    ScreenMode DesktopMode() override;
    bool EnterFullscreen(const ScreenMode& mode) override;
    void LeaveFullscreen() override;
    void ShowVideo(const VideoPlacement& placement) override;
    void PresentVideoFrame(const uint32_t* pixels, int32_t width, int32_t height,
                           int32_t pitchBytes) override;
    void HideVideo() override;

    // The rectangle (x, y, width, height) a frame of fw x fh takes in an output of ow x oh:
    // as large as fits with the aspect ratio kept, centred.
    static void FitRect(int32_t fw, int32_t fh, int32_t ow, int32_t oh, int32_t out[4]);
    // The rectangle (x, y, width, height) the video window takes in an output of ow x oh: its
    // placement mapped as frames of the placement's size are (those of fw x fh, the frame
    // shown, when the placement names no size).
    static void PlaceVideo(const VideoPlacement& placement, int32_t fw, int32_t fh, int32_t ow,
                           int32_t oh, int32_t out[4]);

private:
    // An SDL event watch: mouse positions in the window become positions in the frame shown
    // (which is scaled into the window in full screen), so the engine always works in the
    // frame's pixels.
    static int MapPointerToFrame(void* self, SDL_Event* event);

    struct Request {
        bool enter = false;
        ScreenMode mode;
        bool done = false;
        bool ok = false;
    };

    // UI thread: takes the video window's newest state; true when it changed what is drawn.
    bool TakeVideoState();
    // UI thread: the frame shown, scaled to fit the output; false when it cannot be drawn.
    bool DrawFrame(int32_t output_width, int32_t output_height);
    void DrawVideo(int32_t output_width, int32_t output_height);
    void ShowCursorForVideo();

    bool RunOnUiThread(const std::shared_ptr<Request>& request);
    bool Carry(Request& request);
    void Wake();
    void NoteFrameShown();

    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t textureWidth_ = 0, textureHeight_ = 0;
    uint32_t wakeEvent_ = 0;
    std::thread::id uiThread_;

    std::mutex mutex_;
    std::condition_variable requestDone_;
    std::vector<uint32_t> pending_;  // the newest frame not yet shown
    int32_t pendingWidth_ = 0, pendingHeight_ = 0;
    bool hasPending_ = false;
    std::vector<uint32_t> shown_;  // UI thread only: the frame on screen
    int32_t shownWidth_ = 0, shownHeight_ = 0;
    std::deque<std::shared_ptr<Request>> requests_;
    bool shutDown_ = false;
    std::vector<ScreenMode> modes_;
    ScreenMode desktop_;
    // The video window as the other threads set it (under mutex_)...
    bool videoShown_ = false;
    bool videoChanged_ = false;
    VideoPlacement videoPlacement_;
    std::vector<uint32_t> pendingVideo_;
    int32_t pendingVideoWidth_ = 0, pendingVideoHeight_ = 0;
    bool hasPendingVideo_ = false;
    // ...and as the UI thread draws it.
    bool drawnVideoShown_ = false;
    VideoPlacement drawnPlacement_;
    std::vector<uint32_t> shownVideo_;
    int32_t shownVideoWidth_ = 0, shownVideoHeight_ = 0;
    SDL_Texture* videoTexture_ = nullptr;
    int32_t videoTextureWidth_ = 0, videoTextureHeight_ = 0;
    int32_t videoRect_[4] = {0, 0, 0, 0};  // in output pixels, as last drawn
    bool cursorHidden_ = false;
    // The start-up benchmark's log of the first frames shown (null unless it asks for one).
    std::FILE* frameTimes_ = nullptr;
    uint32_t framesNoted_ = 0;
};

}  // namespace platform
