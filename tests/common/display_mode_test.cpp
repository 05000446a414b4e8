/*
 * Tests DisplayMode against a fake list of display modes and a recording UI bridge, both installed
 * before each test and removed after it. A switch tests the mode and then applies it, and while
 * the mode is changed a second switch is refused with kDisplayModeAlreadyChanged. The desktop
 * comes back once, by RestoreDisplayMode or by the destructor, and each switch and restore is
 * logged as a call through the bridge. A refused mode, a failed apply and an ended bridge each
 * give their error code.
 */
#include "common/display_mode.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "platform/window/ui_bridge.h"

namespace {

using namespace engine;
using platform::FakeDisplayModes;

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDisplayModesForTesting(&modes_);
        SetUiBridge(&bridge_);
    }
    // TearDown clears both hooks because they point at fixture members that are destroyed with the
    // fixture, so a later test would otherwise reach dangling fakes.
    void TearDown() override {
        SetUiBridge(nullptr);
        platform::SetDisplayModesForTesting(nullptr);
    }
    FakeDisplayModes modes_;
    platform::RecordingUiBridge bridge_;
};

TEST_F(DisplayModeTest, SwitchesTestsFirstAndGivesTheDesktopBackOnce) {
    {
        DisplayMode mode;
        // The fake desktop is 1024 wide, and reading it is logged as the bridge's first call,
        // "desktop-mode".
        EXPECT_EQ(mode.Desktop().width, 1024);
        EXPECT_EQ(mode.SetDisplayMode(800, 600, 0), 0);
        // The mode is tested before it is applied, so a refusal is caught before the screen
        // changes.
        EXPECT_EQ(modes_.log, (std::vector<std::string>{"test 800x600", "apply 800x600"}));
        // A second switch without a restore changes nothing.
        EXPECT_EQ(mode.SetDisplayMode(800, 600, 0), kDisplayModeAlreadyChanged);
        EXPECT_EQ(modes_.log.size(), 2u);
        mode.RestoreDisplayMode();
        mode.RestoreDisplayMode();  // unchanged: nothing
        // After a restore the object is unchanged again, so the same switch is accepted.
        EXPECT_EQ(mode.SetDisplayMode(800, 600, 0), 0);
    }
    // Destroyed while changed: the desktop comes back.
    EXPECT_EQ(modes_.log, (std::vector<std::string>{"test 800x600", "apply 800x600", "restore",
                                                    "test 800x600", "apply 800x600", "restore"}));
    // Every switch went to the UI thread.
    EXPECT_EQ(bridge_.Calls(),
              (std::vector<std::string>{"desktop-mode", "display-mode", "restore-display-mode",
                                        "display-mode", "restore-display-mode"}));
}

TEST_F(DisplayModeTest, ARefusedModeReturnsTheRefusalAndStillCountsAsChanged) {
    // Only 1024x768x32 is listed, so the test of 800x600 fails and nothing is applied, yet the
    // destructor still logs a restore.
    modes_.modes = {{1024, 768, 32}};
    {
        DisplayMode mode;
        EXPECT_EQ(mode.SetDisplayMode(800, 600, 0), platform::kDisplayChangeBadMode);
        EXPECT_EQ(mode.SetDisplayMode(800, 600, 0), kDisplayModeAlreadyChanged);
    }
    EXPECT_EQ(modes_.log, (std::vector<std::string>{"test 800x600", "restore"}));
}

TEST_F(DisplayModeTest, AFailedApplyAndAnUnreachableUiThreadAreFailures) {
    modes_.apply_fails = true;
    DisplayMode failing;
    EXPECT_EQ(failing.SetDisplayMode(800, 600, 0), platform::kDisplayChangeFailed);

    // Once the bridge is ended, a switch cannot reach the UI thread and reports
    // kDisplayChangeFailed, as a failed apply does.
    bridge_.End();
    DisplayMode late;
    EXPECT_EQ(late.SetDisplayMode(800, 600, 0), platform::kDisplayChangeFailed);
}

TEST_F(DisplayModeTest, RestoreWhenUnchangedDoesNothing) {
    {
        DisplayMode mode;
        mode.RestoreDisplayMode();
    }
    // With no switch made, neither the explicit restore nor the destructor touches the display.
    EXPECT_TRUE(modes_.log.empty());
}

}  // namespace
