// Cached image textures after a device loss, and the edits of cached images in place.
#include "graphics/image_textures.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/compose.h"
#include "graphics/image_cache.h"
#include "support/image_fake_textures.h"
#include "support/image_store_folder.h"

namespace {

using namespace engine;
using testsupport::FakeTextureDevice;

// One upload as the fake device recorded it: the target texture, the rectangle within that
// texture, and the offset of its first pixel in the source.
struct Block {
    int texture;
    int32_t x, y, w, h, src_x, src_y;
    bool operator==(const Block&) const = default;
};

// Returns the uploads from index from onward, so each check sees only what the step under test
// sent.
std::vector<Block> Blocks(const FakeTextureDevice& device, size_t from) {
    std::vector<Block> out;
    for (size_t i = from; i < device.uploads.size(); ++i) {
        const auto& u = device.uploads[i];
        out.push_back(Block{u.texture, u.x, u.y, u.w, u.h, u.src_x, u.src_y});
    }
    return out;
}

class ImageTextures : public ::testing::Test {
protected:
    void SetUp() override { InitGraphicBase(); }
    // A private 300 x 300 textured canvas: four tiles of 256.
    void* Canvas(uint32_t fill = 0xFF000000u) {
        // A 300-pixel side needs two 256-pixel tiles, so the canvas has 2 × 2 = 4 tiles.
        uint32_t count = 0, edge = 0;
        void* image =
            LoadCanvasImage(IMAGE_TEXTURED, "canvas", 300, 300, fill, &count, &edge, 0, nullptr);
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(edge, 256u);
        return image;
    }
    // Reads the cache entry's pixel array, whose rows are width pixels long.
    uint32_t Pixel(const void* image, int x, int y) {
        const ImageCacheEntry* e = FindCacheEntryByPointer(image);
        return static_cast<const uint32_t*>(e->pixels)[y * e->width + x];
    }
    testsupport::ImageStoreFolder folder_;
    FakeTextureDevice device_;
};

TEST_F(ImageTextures, AnEditUploadsOnlyThePartsOfTheTilesItTouches) {
    void* image = Canvas();
    std::vector<uint32_t> block(10 * 10, 0xFF123456u);
    const int32_t pitch = 10 * 4;
    // Tiles 0 and 1 lie across the top and 2 and 3 below. At (250, 250) the block covers 250-259
    // on each axis. Six pixels fall in the first tile (250-255) and four in the next, starting at
    // 0 and taken from block offset 6. At (295, -5) the kept 5 × 5 lands at 295 - 256 = 39 in tile
    // 1, taken from row 5 of the block.
    struct Case {
        int32_t x, y;
        std::vector<Block> uploads;
    } cases[] = {
        {250,
         250,
         {{0, 250, 250, 6, 6, 0, 0},
          {1, 0, 250, 4, 6, 6, 0},
          {2, 250, 0, 6, 4, 0, 6},
          {3, 0, 0, 4, 4, 6, 6}}},
        // Tile 0 ends where the block starts: touching edges do not count.
        {256, 0, {{1, 0, 0, 10, 10, 0, 0}}},
        // Trimmed to the image: only the 5 x 5 inside it is copied, from the block's middle.
        {295, -5, {{1, 39, 0, 5, 5, 0, 5}}},
    };
    for (const Case& c : cases) {
        size_t before = device_.uploads.size();
        CopyRectIntoImage(image, c.x, c.y, 10, 10, block.data(), 0, 0, pitch);
        EXPECT_EQ(Blocks(device_, before), c.uploads) << c.x << "," << c.y;
        // Copies are uploaded straight from the caller's block with its own pitch and are never
        // clears.
        for (size_t i = before; i < device_.uploads.size(); ++i) {
            EXPECT_FALSE(device_.uploads[i].clear);
            EXPECT_EQ(device_.uploads[i].src_pitch, pitch);
        }
    }
    // The first case wrote (259, 259) and the third wrote (299, 4), while (249, 249) lies just
    // outside both.
    EXPECT_EQ(Pixel(image, 259, 259), 0xFF123456u);
    EXPECT_EQ(Pixel(image, 299, 4), 0xFF123456u);
    EXPECT_EQ(Pixel(image, 249, 249), 0xFF000000u);

    // A compose uploads the composed pixels from the image itself.
    size_t before = device_.uploads.size();
    ComposeRectIntoImage(image, 0, 0, 10, 10, block.data(), 0, 0, pitch, kComposeInvert);
    EXPECT_EQ(Pixel(image, 0, 0), 0xFFFFFFFFu) << "black inverted where the block lies";
    ASSERT_EQ(device_.uploads.size(), before + 1);
    // The upload reads the image's own 300-pixel rows, so its pitch is 1200 bytes and its first
    // pixel is the inverted value.
    EXPECT_EQ(device_.uploads[before].first_pixel, 0xFFFFFFFFu);
    EXPECT_EQ(device_.uploads[before].src_pitch, 300 * 4);
    ReleaseImage(image);
}

TEST_F(ImageTextures, SharedImagesAndUnknownPointersAreNeverEdited) {
    folder_.WriteGraph("bg.epa", testsupport::EpOfColour(4, 4, 0xFF0000FFu));
    void* shared = LoadCachedImage(IMAGE_SHAREABLE | IMAGE_TEXTURED, "bg.epa", nullptr, nullptr,
                                   nullptr, nullptr, nullptr, kColourNormal);
    ASSERT_NE(shared, nullptr);
    uint32_t white = 0xFFFFFFFFu;
    size_t uploads = device_.uploads.size();
    // Neither a shareable image nor a pointer the cache does not know (&white) may change pixels
    // or upload.
    CopyRectIntoImage(shared, 0, 0, 1, 1, &white, 0, 0, 4);
    ComposeRectIntoImage(shared, 0, 0, 1, 1, &white, 0, 0, 4, kComposeNone);
    CopyRectIntoImage(&white, 0, 0, 1, 1, &white, 0, 0, 4);
    EXPECT_EQ(Pixel(shared, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(device_.uploads.size(), uploads);
    ReleaseImage(shared);
}

TEST_F(ImageTextures, MaskFillsSetBytesInsideTheMaskOnly) {
    int32_t w = 0, h = 0;
    uint8_t* mask = LoadMaskImage((4u << 16) | 3u, "mask", &w, &h);
    ASSERT_NE(mask, nullptr);
    // The mask has 4-byte rows and 3 rows. The 5 × 5 rect at (2, 1) is trimmed to columns 2-3 of
    // rows 1-2, which are bytes 6, 7, 10 and 11, and the rest keep 255.
    FillMaskRect(mask, 2, 1, 5, 5, 7);
    const uint8_t want[12] = {255, 255, 255, 255, 255, 255, 7, 7, 255, 255, 7, 7};
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 12), std::vector<uint8_t>(want, want + 12));
    ReleaseImage(mask);
}

TEST_F(ImageTextures, ReleasedTexturesAreMadeAndFilledAgainAndLostOnesRestored) {
    void* image = Canvas(0xFF00FF00u);
    ReleaseAllImageTextures();
    // The fake device numbered the canvas tiles 0 to 3.
    EXPECT_EQ(device_.released, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(IsAnyImageTextureLost(), 0u) << "no texture left to ask";

    size_t before = device_.uploads.size();
    ASSERT_TRUE(RestoreAllImageTextures());
    EXPECT_EQ(device_.Live(), 4);
    // Every tile is filled whole from the pixels, cleared first.
    EXPECT_EQ(Blocks(device_, before), (std::vector<Block>{{4, 0, 0, 256, 256, 0, 0},
                                                           {5, 0, 0, 44, 256, 256, 0},
                                                           {6, 0, 0, 256, 44, 0, 256},
                                                           {7, 0, 0, 44, 44, 256, 256}}));
    EXPECT_TRUE(device_.uploads.back().clear);

    // A lost tile is restored; one that cannot be restored is made anew.
    device_.lost = {5};
    EXPECT_EQ(IsAnyImageTextureLost(), 1u);
    before = device_.uploads.size();
    // Refreshing the image restores the lost tile in place and refills its whole part from the
    // pixels.
    RefreshImageTextures(image);
    EXPECT_EQ(device_.restored, (std::vector<int>{5}));
    EXPECT_EQ(Blocks(device_, before), (std::vector<Block>{{5, 0, 0, 44, 256, 256, 0}}));
    device_.lost = {6};
    device_.restore_fails = true;
    // When the restore fails, tile 6 is released and made again, so four tiles stay live and none
    // is lost.
    ASSERT_TRUE(RestoreAllImageTextures());
    EXPECT_EQ(device_.released.back(), 6);
    EXPECT_EQ(device_.Live(), 4);
    EXPECT_EQ(IsAnyImageTextureLost(), 0u);

    // A texture that cannot be made ends the restore.
    ReleaseAllImageTextures();
    // Lets one more texture be made and makes the one after it fail, as the Live count of 1 then
    // shows.
    device_.fail_creation_at = int(device_.created_edges.size()) + 1;
    EXPECT_FALSE(RestoreAllImageTextures());
    EXPECT_EQ(device_.Live(), 1) << "the tile made before the failure stays";
    ReleaseImage(image);
    // Releasing the image frees the tile that remained.
    EXPECT_EQ(device_.Live(), 0);
}

TEST_F(ImageTextures, APastedFileLandsWholeOrNotAtAll) {
    folder_.WriteGraph("dot.epa", testsupport::EpOfColour(2, 2, 0xFFABCDEFu));
    uint32_t count = 0, edge = 0;
    // A 4 × 4 canvas fits in a single tile, texture 0.
    void* image = LoadCanvasImage(IMAGE_TEXTURED, "canvas", 4, 4, 0, &count, &edge, 0, nullptr);
    size_t before = device_.uploads.size();
    PasteFileIntoImage("dot.epa", image, 1, 2);
    EXPECT_EQ(Pixel(image, 1, 2), 0xFFABCDEFu);
    EXPECT_EQ(Pixel(image, 2, 3), 0xFFABCDEFu);
    EXPECT_EQ(Pixel(image, 0, 2), 0u);
    // The upload covers the pasted 2 × 2 at (1, 2) and reads from the same spot in the image.
    EXPECT_EQ(Blocks(device_, before), (std::vector<Block>{{0, 1, 2, 2, 2, 1, 2}}));
    PasteFileIntoImage("dot.epa", image, 3, 0);  // would reach past the right edge
    PasteFileIntoImage("missing.epa", image, 0, 0);
    // Neither the paste past the edge nor the missing file changes a pixel or uploads.
    EXPECT_EQ(Pixel(image, 3, 0), 0u);
    EXPECT_EQ(device_.uploads.size(), before + 1);
    ReleaseImage(image);
}

}  // namespace
