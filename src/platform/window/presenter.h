// The presenter: where finished frames go to be seen, and who lists and sets the full-screen
// display modes.
//
// The game thread composes a frame in memory (32-bit B,G,R,A, normally 800 x 600; in full
// screen the display-sized back buffer) and hands it over with PresentFrame, which copies it
// and returns at once. The UI thread shows the newest frame. Display-mode calls come from the
// game thread too; an implementation that needs the UI thread for them waits with a time-out
// and fails, never blocks forever.
//
// A movie is shown as a video window over the frames: the movie's own threads hand its
// pictures over while the game thread, which draws nothing meanwhile, waits in the movie loop.
//
// The SDL presenter (sdl_presenter.h) shows frames in the main window; the capturing
// presenter (capture_presenter.h) keeps them for tests.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct ScreenMode {
    uint32_t width = 0, height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t refreshHz = 0;
    bool operator==(const ScreenMode&) const = default;
};

// Where a movie's pictures show: a rectangle of the game's frames, with the size of the frames
// it belongs to (after a display switch during a movie the frame on screen can still be one of
// the old size). The pictures are stretched over the rectangle. hide_cursor: the pointer is not
// shown while the video window is.
struct VideoPlacement {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t frame_width = 0, frame_height = 0;
    bool hide_cursor = false;
    bool operator==(const VideoPlacement&) const = default;
};

class Presenter {
public:
    virtual ~Presenter() = default;

    // Copies a frame of width x height pixels (pitch in bytes) for showing. Safe to call from
    // any thread; a frame not yet shown is replaced by the newer one.
    virtual void PresentFrame(const uint32_t* pixels, int32_t width, int32_t height,
                              int32_t pitchBytes) = 0;

    // The full-screen modes of the display, each size listed at 32 bits first, then 24.
    virtual std::vector<ScreenMode> ListModes() = 0;
    // The desktop's own mode.
    virtual ScreenMode DesktopMode() = 0;
    // Takes the display in the given mode (full screen); false when refused or not done in
    // time. A display that cannot switch to the mode may be covered at its own size instead,
    // the frames scaled to fit with their aspect ratio kept.
    virtual bool EnterFullscreen(const ScreenMode& mode) = 0;
    // Gives the display back to the desktop (the window again).
    virtual void LeaveFullscreen() = 0;

    // The video window: shown at a placement (black until its first picture), given pictures
    // of width x height pixels (B, G, R and a byte that is not read) from any thread, the newest
    // replacing one not yet shown, and hidden again. Pictures that come while it is hidden are
    // dropped.
    virtual void ShowVideo(const VideoPlacement& placement) = 0;
    virtual void PresentVideoFrame(const uint32_t* pixels, int32_t width, int32_t height,
                                   int32_t pitchBytes) = 0;
    virtual void HideVideo() = 0;
};

}  // namespace platform
