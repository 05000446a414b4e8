// The game thread's mouse points on the Direct3D renderer: mapped into the picture in scaled
// full screen, left alone in a window.
#include <gtest/gtest.h>

#include "common/main_window_link.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_setup.h"
#include "script/engine_services.h"
#include "support/d3d_graphics.h"

namespace {

using namespace engine;

TEST(D3DServices, MousePointsAreMappedIntoTheScaledPicture) {
    testsupport::D3DGraphics graphics;
    ASSERT_TRUE(graphics.Start());
    EngineServices services;
    const auto at = [](int x, int y) { return intptr_t((uint32_t(y) << 16) | uint32_t(x)); };
    LogicalPoint p = services.ScreenToLogicalPoint(at(100, 10));
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 10);
    // As in a 1920 x 1080 display with display option 2.
    g_dwSystemFlags.store(kSystemFlagFullScreen);
    g_dwDisplayOption.store(2);
    SetDisplayGeometry(1920, 1080, 2);
    p = services.ScreenToLogicalPoint(at(1679, 1079));
    EXPECT_EQ(p.x, 799);
    EXPECT_EQ(p.y, 599);
    p = services.ScreenToLogicalPoint(at(100, 10));
    EXPECT_EQ(p.x, -77) << "in the left bar";
    EXPECT_EQ(p.y, 5);
    g_dwSystemFlags.store(0);
}

}  // namespace
