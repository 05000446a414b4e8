/*
 * Implements DisplayModes over SDL's first display and the main SDL window, with an atomic pointer
 * through which a test can install another implementation such as the FakeDisplayModes defined
 * here. Modes are matched by width and height only. ChangeMode sets the window's display mode and
 * then makes the window exclusive fullscreen, and RestoreDesktopMode leaves only that kind of
 * fullscreen. The fake answers from its public fields and appends a line to its log for each
 * change and restore.
 */
#include "platform/window/display_modes.h"

#include <SDL.h>

#include <atomic>

#include "platform/window/window_sdl.h"

namespace platform {
namespace {

class SdlDisplayModes : public DisplayModes {
public:
    bool GetDesktop(DisplayModeInfo* mode) override {
        SDL_DisplayMode desktop;
        // Only display 0 is queried; on failure mode is left untouched.
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
        mode->width = desktop.w;
        mode->height = desktop.h;
        // SDL names the usual 32-bit X desktop 24-bit (its colour bits); what counts here is
        // the storage of a pixel.
        mode->bits_per_pixel = SDL_BYTESPERPIXEL(desktop.format) * 8;
        return true;
    }

    bool HasMode(int width, int height) override { return FindMode(width, height, nullptr); }

    int32_t ChangeMode(int width, int height, bool test_only) override {
        SDL_DisplayMode mode;
        if (!FindMode(width, height, &mode)) return kDisplayChangeBadMode;
        // test_only stops after the lookup, so it succeeds even when no main window exists yet.
        if (test_only) return kDisplayChangeSuccessful;
        SDL_Window* window = MainSdlWindow();
        if (!window) return kDisplayChangeFailed;
        // The display mode is set before going fullscreen, so the switch happens at the chosen
        // size; if either step fails the window may be left half changed.
        if (SDL_SetWindowDisplayMode(window, &mode) != 0) return kDisplayChangeFailed;
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            return kDisplayChangeFailed;
        }
        return kDisplayChangeSuccessful;
    }

    void RestoreDesktopMode() override {
        SDL_Window* window = MainSdlWindow();
        if (!window) return;
        const uint32_t flags = SDL_GetWindowFlags(window);
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so masking with it
        // and comparing tells exclusive fullscreen, as set by ChangeMode, from desktop fullscreen,
        // which is left alone.
        if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(window, 0);
        }
    }

private:
    static bool FindMode(int width, int height, SDL_DisplayMode* found) {
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            // A mode SDL fails to report is skipped rather than ending the search, and the first
            // entry of the right size wins whatever its depth.
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            if (mode.w == width && mode.h == height) {
                if (found) *found = mode;
                return true;
            }
        }
        return false;
    }
};

SdlDisplayModes g_sdl_modes;
std::atomic<DisplayModes*> g_modes_for_testing{nullptr};

}  // namespace

DisplayModes& GetDisplayModes() {
    DisplayModes* modes = g_modes_for_testing.load();
    return modes ? *modes : g_sdl_modes;
}

void SetDisplayModesForTesting(DisplayModes* modes) {
    g_modes_for_testing.store(modes);
}

bool FakeDisplayModes::GetDesktop(DisplayModeInfo* mode) {
    if (!desktop_known) return false;
    *mode = desktop;
    return true;
}

bool FakeDisplayModes::HasMode(int width, int height) {
    for (const auto& mode : modes) {
        if (mode.width == width && mode.height == height) return true;
    }
    return false;
}

int32_t FakeDisplayModes::ChangeMode(int width, int height, bool test_only) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The attempt is logged before the size check, so refused sizes are logged too: "apply
    // 640x480" followed by kDisplayChangeBadMode with the default list.
    log.push_back((test_only ? "test " : "apply ") + size);
    if (!HasMode(width, height)) return kDisplayChangeBadMode;
    // apply_fails only affects real changes; a test_only call for a listed size still succeeds.
    if (!test_only && apply_fails) return kDisplayChangeFailed;
    return kDisplayChangeSuccessful;
}

void FakeDisplayModes::RestoreDesktopMode() {
    log.push_back("restore");
}

}  // namespace platform
