// The desktop's display mode and switching the display to another mode for the main window.
// UI thread only: other threads go through the UI bridge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DisplayModeInfo {
    int width = 0;
    int height = 0;
    // Storage bits per pixel: a desktop of 24-bit colour kept in 32-bit pixels counts as 32.
    int bits_per_pixel = 0;
};

// Results of a mode change.
constexpr int32_t kDisplayChangeSuccessful = 0;
constexpr int32_t kDisplayChangeFailed = -1;
constexpr int32_t kDisplayChangeBadMode = -2;

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    virtual bool GetDesktop(DisplayModeInfo* mode) = 0;
    // Whether the display offers width x height (at any depth).
    virtual bool HasMode(int width, int height) = 0;
    // Switches the display to width x height with the main window covering it; with
    // test_only, only checks that it could. 0, or kDisplayChangeBadMode / kDisplayChangeFailed.
    virtual int32_t ChangeMode(int width, int height, bool test_only) = 0;
    // Gives the display its desktop mode back.
    virtual void RestoreDesktopMode() = 0;
};

// The process's display modes: SDL's, unless a test installed its own.
DisplayModes& GetDisplayModes();
void SetDisplayModesForTesting(DisplayModes* modes);  // nullptr restores SDL's

// A double: a desktop and a list of modes set by the test; records every change.
class FakeDisplayModes : public DisplayModes {
public:
    bool GetDesktop(DisplayModeInfo* mode) override;
    bool HasMode(int width, int height) override;
    int32_t ChangeMode(int width, int height, bool test_only) override;
    void RestoreDesktopMode() override;

    DisplayModeInfo desktop{1024, 768, 32};
    bool desktop_known = true;
    std::vector<DisplayModeInfo> modes{{800, 600, 32}, {1024, 768, 32}};
    bool apply_fails = false;
    std::vector<std::string> log;  // "test 800x600", "apply 800x600", "restore"
};

}  // namespace platform
