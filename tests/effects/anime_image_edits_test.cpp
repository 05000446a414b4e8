// Image edits of ANM programs on a textured image (the Direct3D renderer's kind): the composed
// block reaches the image's textures too.
#include "effects/anime_image_edits.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphics/compose.h"
#include "graphics/image_cache.h"
#include "support/image_fake_textures.h"
#include "support/image_store_folder.h"

namespace {

using namespace engine;

TEST(AnimeImageEdits, AComposedCellIsUploadedToTheTexturesItTouches) {
    testsupport::ImageStoreFolder folder;
    testsupport::FakeTextureDevice textures;
    InitGraphicBase();
    auto object = std::make_unique<GraphicObject>();
    object->image =
        LoadCanvasImage(IMAGE_TEXTURED, "canvas", 8, 8, 0xFF000000u, nullptr, nullptr, 0, nullptr);
    object->cell_images[0] =
        LoadCanvasImage(0, "cell", 4, 4, 0xFF0000FFu, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(object->image, nullptr);
    // Uploads made while the images loaded are counted here, so that only the compose's own
    // uploads are checked below.
    const size_t uploads = textures.uploads.size();
    // Pastes cell 0 into the 8 x 8 canvas at (2, 3), 4 x 4 pixels; the rectangle runs to (6, 7)
    // and so fits inside the canvas.
    ComposeCellIntoObjectImage(object.get(), 0, 2, 3, 4, 4, 0, 0, kComposeNone);
    // One compose gives exactly one upload, covering the changed rectangle rather than the whole
    // image.
    ASSERT_EQ(textures.uploads.size(), uploads + 1);
    const auto& u = textures.uploads.back();
    EXPECT_EQ(u.x, 2);
    EXPECT_EQ(u.y, 3);
    EXPECT_EQ(u.w, 4);
    EXPECT_EQ(u.h, 4);
    // The uploaded data starts with the cell's blue, not the canvas's black, so it was taken after
    // the paste.
    EXPECT_EQ(u.first_pixel, 0xFF0000FFu);
    EXPECT_FALSE(u.clear);
    ReleaseImage(object->cell_images[0]);
    ReleaseImage(object->image);
}

}  // namespace
