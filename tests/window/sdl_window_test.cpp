// The SDL window system on SDL's display-less video driver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/notice.h"
#include "platform/window/display_modes.h"
#include "platform/window/window.h"
#include "platform/window/window_sdl.h"
#include "support/scoped_env.h"

namespace {

using namespace platform;

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_ = CreateSdlWindowSystem();
        ASSERT_TRUE(windows_->Start());
    }
    void TearDown() override { windows_->Stop(); }
    const testsupport::ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
    std::unique_ptr<WindowSystem> windows_;
};

TEST_F(SdlWindowTest, ADesktopOf24BitColourInFourBytesCountsAs32Bits) {
    // The dummy display is 1024 x 768 with 24 colour bits stored in 32-bit pixels.
    DisplayModeInfo desktop;
    ASSERT_TRUE(GetDisplayModes().GetDesktop(&desktop));
    EXPECT_EQ(desktop.width, 1024);
    EXPECT_EQ(desktop.height, 768);
    EXPECT_EQ(desktop.bits_per_pixel, 32);
    EXPECT_TRUE(GetDisplayModes().HasMode(1024, 768));
    EXPECT_EQ(GetDisplayModes().ChangeMode(800, 600, true), kDisplayChangeBadMode);
}

TEST(SdlVideoDriver, DriversThatShowNothingAreTakenOnlyWhenNamed) {
    struct Case {
        const char* picked;
        const char* asked_for;  // SDL_VIDEODRIVER, null when unset
        bool accepted;
    } cases[] = {
        {"x11", nullptr, true},
        {"wayland", nullptr, true},
        {"x11", "x11", true},
        {"offscreen", nullptr, false},  // SDL's fallback when there is no display
        {"dummy", nullptr, false},
        {"offscreen", "", false},
        {"offscreen", "x11", false},
        {"offscreen", "offscreenx", false},
        {"dummy", "dummy", true},
        {"offscreen", "OffScreen", true},
        {"dummy", "x11,dummy", true},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptsVideoDriver(c.picked, c.asked_for), c.accepted)
            << (c.picked ? c.picked : "(none)") << " asked " << (c.asked_for ? c.asked_for : "-");
    }
}

// With no display to reach, the window system refuses to start and says why on standard error
// (the start-up box itself only says that no window could be made).
TEST(SdlVideoDriver, NoDisplayToReachIsRefusedWithTheReason) {
    const testsupport::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const testsupport::ScopedEnv display("DISPLAY", ":65000");
    const testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedNoticeCapture notices;
    const std::unique_ptr<WindowSystem> windows = CreateSdlWindowSystem();
    EXPECT_FALSE(windows->Start());
    const std::vector<std::string> lines = notices.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_TRUE(line.find("could not be started") != std::string::npos ||
                line.find("No display to draw on") != std::string::npos)
        << line;
}

}  // namespace
