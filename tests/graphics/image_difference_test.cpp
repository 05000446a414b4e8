/*
 * Tests EP difference images. A patch file names a base file in the graph folder and a position,
 * and DecodeImageFile returns the base with the patch's pixels laid over that spot. One test
 * checks every pixel of the laid result. The other checks patches that reach outside the base or
 * whose base is missing, not EP, or outside the graph folder, and each of these must decode to
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/image_decode.h"
#include "support/bmp_writer.h"
#include "support/ep_writer.h"
#include "support/image_store_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a kind-2 RGBA EP of w × h pixels, each B, G, R, A = 1, 2, 3, 4, that refers to base and
// sits at (x, y).
Bytes Patch(const char* base, uint32_t x, uint32_t y, uint32_t w = 10, uint32_t h = 10) {
    testsupport::EpFile file;
    file.kind = 2;
    file.pixel_type = testsupport::kEpRgba;
    file.width = w;
    file.height = h;
    file.x = x;
    file.y = y;
    file.base_name = base;
    Bytes bgra;
    for (uint32_t i = 0; i < w * h; ++i) bgra.insert(bgra.end(), {1, 2, 3, 4});
    file.planes = testsupport::PlanesFromPixels(bgra, testsupport::kEpRgba);
    return testsupport::WriteEp(file);
}

TEST(DifferenceImages, PatchIsLaidIntoItsBase) {
    testsupport::ImageStoreFolder folder;
    testsupport::EpFile base;
    base.pixel_type = testsupport::kEpRgb;
    base.width = 100;
    base.height = 80;
    base.planes = Bytes(100 * 80 * 3, 200);
    folder.WriteGraph("base.epa", testsupport::WriteEp(base));

    Bytes file = Patch("base.epa", 20, 30);
    int32_t w = 0, h = 0;
    uint32_t bpp = 0;
    auto* pixels =
        reinterpret_cast<uint8_t*>(engine::DecodeImageFile(file.data(), file.size(), &w, &h, &bpp));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    // The result takes the size and 24-bit depth of the RGB base, not those of the 32-bit patch.
    EXPECT_EQ(bpp, 24u);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            bool in_patch = x >= 20 && x < 30 && y >= 30 && y < 40;
            // Patch pixels replace base pixels whole, alpha 4 included, while base pixels gain
            // alpha 255.
            Bytes expected = in_patch ? Bytes{1, 2, 3, 4} : Bytes{200, 200, 200, 255};
            const uint8_t* p = pixels + (y * 100 + x) * 4;
            ASSERT_EQ(Bytes(p, p + 4), expected) << x << "," << y;
        }
    }
    std::free(pixels);
}

TEST(DifferenceImages, PatchesThatCannotBeLaidGiveNoImage) {
    testsupport::ImageStoreFolder folder;
    testsupport::EpFile base;
    base.pixel_type = testsupport::kEpRgba;
    base.width = 30;
    base.height = 20;
    base.planes = Bytes(30 * 20 * 4, 9);
    folder.WriteGraph("base.epa", testsupport::WriteEp(base));
    folder.WriteGraph("plain.bmp", testsupport::WriteBmp(30, 20, 24, Bytes(30 * 20 * 3, 1)));
    folder.WriteProgramFile("outside.epa", testsupport::WriteEp(base));
    struct Case {
        const char* what;
        Bytes file;
    };
    // With a 30 × 20 base and a 10 × 10 patch, x = 21 ends at 31 and y = 11 ends at 21, one past
    // each edge. 0xFFFFFFF0 read as a signed 32-bit value is -16.
    const Case cases[] = {
        {"past the right edge", Patch("base.epa", 21, 0)},
        {"past the bottom edge", Patch("base.epa", 0, 11)},
        {"huge position", Patch("base.epa", 0xFFFFFFF0u, 0)},
        {"base missing", Patch("none.epa", 0, 0)},
        {"base not EP", Patch("plain.bmp", 0, 0)},
        {"base outside the graph folder", Patch("..\\outside.epa", 0, 0)},
    };
    for (const Case& c : cases) {
        // Null width, height and bpp pointers are passed, so the decoder must accept them.
        EXPECT_EQ(engine::DecodeImageFile(c.file.data(), c.file.size(), nullptr, nullptr, nullptr),
                  nullptr)
            << c.what;
    }
    // At (20, 10) the patch ends exactly on both edges and must be accepted.
    Bytes fits = Patch("base.epa", 20, 10);
    uint32_t* pixels = engine::DecodeImageFile(fits.data(), fits.size(), nullptr, nullptr, nullptr);
    EXPECT_NE(pixels, nullptr);
    std::free(pixels);
}

}  // namespace
