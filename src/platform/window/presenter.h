// The presenter: where finished frames go to be seen, and who lists and sets the full-screen
// display modes.
//
// The game thread composes a frame in memory (32-bit B,G,R,A, normally 800 x 600; in full
// screen the display-sized back buffer) and hands it over with PresentFrame, which copies it
// and returns at once. The UI thread shows the newest frame. Display-mode calls come from the
// game thread too; an implementation that needs the UI thread for them waits with a time-out
// and fails, never blocks forever.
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
};

}  // namespace platform
