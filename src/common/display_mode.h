// Switching the display to 800 x 600 for full screen and back. The object remembers the
// desktop mode when it is made and gives it back when asked or when it is destroyed. Made and
// used on the game thread; the switches themselves run on the UI thread.
#pragma once

#include <cstdint>

#include "platform/window/display_modes.h"

namespace engine {

// Returned when a switch was already made (or tried) and not undone.
constexpr int32_t kDisplayModeAlreadyChanged = -5;

class DisplayMode {
public:
    DisplayMode();
    ~DisplayMode();
    DisplayMode(const DisplayMode&) = delete;
    DisplayMode& operator=(const DisplayMode&) = delete;

    // Switches to width x height (bits_per_pixel is not part of the request): 0 on success,
    // the display's refusal otherwise, kDisplayModeAlreadyChanged when a switch was already
    // made or tried. The object counts as changed from the attempt on, failed or not, until
    // RestoreDisplayMode.
    int32_t SetDisplayMode(int width, int height, int bits_per_pixel);
    // Gives the desktop mode back when a switch was made or tried.
    void RestoreDisplayMode();

    bool Changed() const { return changed_; }
    const platform::DisplayModeInfo& Desktop() const { return desktop_; }

private:
    platform::DisplayModeInfo desktop_;
    bool changed_ = false;
};

}  // namespace engine
