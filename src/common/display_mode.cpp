/*
 * Reads the desktop mode once at construction and later switches or restores the mode, each time
 * running the platform call on the UI thread; changed_ blocks a second switch and makes the
 * destructor restore.
 */
#include "common/display_mode.h"

#include "common/main_window_link.h"

namespace engine {

DisplayMode::DisplayMode() {
    CallOnUiThread("desktop-mode", [this] { platform::GetDisplayModes().GetDesktop(&desktop_); });
}

DisplayMode::~DisplayMode() {
    if (changed_) RestoreDisplayMode();
}

int32_t DisplayMode::SetDisplayMode(int width, int height, int /*bits_per_pixel*/) {
    if (changed_) return kDisplayModeAlreadyChanged;
    changed_ = true;
    int32_t result = platform::kDisplayChangeFailed;
    CallOnUiThread("display-mode", [&] {
        platform::DisplayModes& modes = platform::GetDisplayModes();
        // The call with true is made first, and only its success lets the call with false go
        // ahead; otherwise its refusal is returned unchanged.
        result = modes.ChangeMode(width, height, true);
        if (result == platform::kDisplayChangeSuccessful) {
            result = modes.ChangeMode(width, height, false);
        }
    });
    return result;
}

void DisplayMode::RestoreDisplayMode() {
    if (!changed_) return;
    CallOnUiThread("restore-display-mode",
                   [] { platform::GetDisplayModes().RestoreDesktopMode(); });
    changed_ = false;
}

}  // namespace engine
