// The golden frame of the Direct3D renderer: the small scene of tests/support/golden_scene,
// which the software renderer's golden frame shows too (tests/golden/README.md says where the
// two differ, and why).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamefiles/md5.h"
#include "graphics/graphics_system.h"
#include "support/d3d_graphics.h"
#include "support/golden_scene.h"

namespace {

std::string GoldenDigest(const char* name) {
    const std::filesystem::path golden = std::filesystem::path(TESTS_SOURCE_DIR) / "golden" / name;
    std::ifstream in(golden);
    std::string expected;
    in >> expected;
    return expected;
}

TEST(D3DGolden, ASmallSceneGivesTheGoldenFrame) {
    testsupport::D3DGraphics graphics;
    testsupport::WriteGoldenSceneImages(graphics);
    ASSERT_TRUE(graphics.Start());
    testsupport::AddGoldenSceneObjects();
    engine::DrawFrame();
    const std::vector<uint32_t> frame = graphics.Frame();
    if (const char* dump = std::getenv("GOLDEN_FRAME_DUMP")) {
        std::ofstream(dump, std::ios::binary)
            .write(reinterpret_cast<const char*>(frame.data()), frame.size() * 4);
    }
    char md5[33];
    engine::Md5Hex(frame.data(), 800 * 600 * 4, md5);
    EXPECT_EQ(std::string(md5), GoldenDigest("d3d_renderer_scene.md5"))
        << "see tests/golden/README.md";
}

}  // namespace
