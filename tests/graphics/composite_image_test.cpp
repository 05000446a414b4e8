/*
 * Tests LoadCompositeImage, which lays parts over a base graphic and keeps the result in the
 * shared image cache. The tests check the composite's cache name, sharing with the base and
 * between requests, canvas growth for parts outside the base, and textured requests. They also
 * cover double colour conversion of the base, cleanup after failures, and the clone and grow
 * helpers. Before each test, the fixture writes three solid graphics into a test folder.
 */
#include "graphics/composite_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/compose.h"
#include "support/image_fake_textures.h"
#include "support/image_store_folder.h"

namespace {

using namespace engine;
using testsupport::EpOfColour;

// These are opaque colours: the base is 100 x 80 red, the face is 50 x 40 blue and the dot is 20 x
// 20 green.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// The seven values are mode, destination x and y, block width and height, and source x and y. A
// width and height of 0 draw the whole part, as the face tests show.
GraphicBlendEntry Part(const char* name, int32_t mode, int32_t x, int32_t y, int32_t w = 0,
                       int32_t h = 0, int32_t sx = 0, int32_t sy = 0) {
    GraphicBlendEntry p = {};
    std::strcpy(p.szName, name);
    const int32_t values[7] = {mode, x, y, w, h, sx, sy};
    std::memcpy(p.aiValue, values, sizeof(values));
    p.iCount = 7;
    return p;
}

// Counts occupied cache slots, so that a test can show every load was given back.
int UsedSlots() {
    int n = 0;
    for (const ImageCacheEntry& e : g_aImageCache) n += e.used ? 1 : 0;
    return n;
}

class CompositeImage : public ::testing::Test {
protected:
    void SetUp() override {
        InitGraphicBase();
        folder_.WriteGraph("body.epa", EpOfColour(100, 80, kRed));
        folder_.WriteGraph("face.epa", EpOfColour(50, 40, kBlue));
        folder_.WriteGraph("dot.epa", EpOfColour(20, 20, kGreen));
    }

    // The pixel at (x, y) of a loaded composite.
    static uint32_t At(void* pixels, int32_t x, int32_t y) {
        // The composite's entry is found from its pixel pointer, and rows are stepped by the
        // entry's width in pixels.
        const ImageCacheEntry* e = FindCacheEntryByPointer(pixels);
        return static_cast<const uint32_t*>(e->pixels)[y * e->width + x];
    }

    // The base is always body.epa.
    void* Load(const std::vector<GraphicBlendEntry>& parts, uint32_t colour_mode = kColourNormal,
               uint32_t flags = IMAGE_SHAREABLE, int32_t* w = nullptr, int32_t* h = nullptr) {
        return LoadCompositeImage(flags, "body.epa", w, h, nullptr, nullptr, nullptr, colour_mode,
                                  int32_t(parts.size()), parts.data());
    }

    testsupport::ImageStoreFolder folder_;
};

TEST_F(CompositeImage, NamedAfterItsPartsAndSharedWithTheBase) {
    void* a = Load({Part("face.epa", 0, 120 - 100, 40 - 30)});
    ASSERT_NE(a, nullptr);
    ImageCacheEntry* e = FindCacheEntryByPointer(a);
    // The name is the base, '+', then the part name and its seven values.
    EXPECT_STREQ(e->name, "body.epa+face.epa,0,20,10,0,0,0,0");
    // The face placed at (20, 10) covers x 20 to 69 and y 10 to 49, so its edges are checked on
    // both sides.
    EXPECT_EQ(At(a, 19, 10), kRed);
    EXPECT_EQ(At(a, 20, 10), kBlue);
    EXPECT_EQ(At(a, 69, 49), kBlue);
    EXPECT_EQ(At(a, 70, 49), kRed);

    // Another holder of the base, and a second request of the same composite.
    void* base = LoadCachedImage(IMAGE_SHAREABLE, "body.epa", nullptr, nullptr, nullptr, nullptr,
                                 nullptr, kColourNormal);
    void* b = Load({Part("face.epa", 0, 20, 10)});
    EXPECT_EQ(a, b);
    ASSERT_EQ(e->base, FindCacheEntryByPointer(base));
    // Since one other holder plus the composite gives 1, the count is the number of holders minus
    // one.
    EXPECT_EQ(e->base->ref_count, 1);  // the composite and the other holder
    // A mono request of the same parts shares the normal composite.
    EXPECT_EQ(Load({Part("face.epa", 0, 20, 10)}, kColourMono), a);

    // Each of the three loads of the composite is released; the base stays held by the other
    // holder.
    for (int i = 0; i < 3; ++i) ReleaseImage(a);
    EXPECT_EQ(UsedSlots(), 1);
    ReleaseImage(base);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(CompositeImage, PartsOutsideTheBaseGrowTheComposite) {
    struct Case {
        const char* what;
        std::vector<GraphicBlendEntry> parts;
        int32_t width, height;
        int32_t base_x, base_y;  // where the base's corner lies
        std::vector<std::pair<int, int>> blue, green;
    };
    // The face at x = -20 widens the canvas to 120 and moves the base 20 to the right. The dot at
    // (90, 70) stretches the canvas to 110 x 90. The two leftward parts shift everything by 30.
    const Case cases[] = {
        {"left of the base", {Part("face.epa", 0, -20, 0)}, 120, 80, 20, 0, {{0, 0}, {49, 39}}, {}},
        {"past the bottom right",
         {Part("dot.epa", 0, 90, 70)},
         110,
         90,
         0,
         0,
         {},
         {{90, 70}, {109, 89}}},
        // Two growths to the left: every part keeps its place relative to the base.
        {"grown twice",
         {Part("face.epa", 0, -20, 0), Part("dot.epa", 0, -30, 0, 10, 10)},
         130,
         80,
         30,
         0,
         {{10, 10}, {59, 39}},
         {{0, 0}, {9, 9}}},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        void* p = Load(c.parts, kColourNormal, IMAGE_SHAREABLE, &w, &h);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
        // The base's bottom-left and top-right corners must still be red wherever the base ended
        // up.
        EXPECT_EQ(At(p, c.base_x, c.base_y + 79), kRed) << c.what;
        EXPECT_EQ(At(p, c.base_x + 99, c.base_y), kRed) << c.what;
        for (auto [x, y] : c.blue) EXPECT_EQ(At(p, x, y), kBlue) << c.what;
        for (auto [x, y] : c.green) EXPECT_EQ(At(p, x, y), kGreen) << c.what;
        // Grown area that no part covers is left as 0.
        if (c.base_x > 0) {
            EXPECT_EQ(At(p, c.base_x - 1, 79), 0u) << c.what;
        }
        ReleaseImage(p);
    }
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(CompositeImage, ATexturedRequestIsNotServedByAnUntexturedComposite) {
    void* plain = Load({Part("dot.epa", 0, 0, 0)});
    ASSERT_NE(plain, nullptr);
    testsupport::FakeTextureDevice device;
    uint32_t tiles = 0;
    void* textured = LoadCompositeImage(
        IMAGE_SHAREABLE | IMAGE_TEXTURED, "body.epa", nullptr, nullptr, nullptr, &tiles, nullptr,
        kColourNormal, 1, std::vector<GraphicBlendEntry>{Part("dot.epa", 0, 0, 0)}.data());
    ASSERT_NE(textured, nullptr);
    EXPECT_NE(textured, plain);
    EXPECT_GT(tiles, 0u);
    // The textured load takes no reference on the plain composite.
    EXPECT_EQ(FindCacheEntryByPointer(plain)->ref_count, 0);  // no reference left behind
    ReleaseImage(textured);
    ReleaseImage(plain);
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(device.Live(), 0);
}

TEST_F(CompositeImage, SepiaConvertsTheBaseTwice) {
    void* plain = LoadCachedImage(IMAGE_SHAREABLE, "body.epa", nullptr, nullptr, nullptr, nullptr,
                                  nullptr, kColourSepia);
    // The base comes from the cache already in sepia and is converted again after composing, while
    // the part is converted once.
    void* p = Load({Part("dot.epa", 0, 0, 0)}, kColourSepia);
    ASSERT_NE(p, nullptr);
    uint32_t once = kGreen;
    SepiaPixels(&once, 1, 1, &once);
    EXPECT_EQ(At(p, 5, 5), once);  // the part, converted once
    const uint32_t base_once = *static_cast<uint32_t*>(plain);
    uint32_t twice = base_once;
    SepiaPixels(&twice, 1, 1, &twice);
    EXPECT_EQ(At(p, 50, 50), twice);
    EXPECT_LT(twice & 0xFF0000, base_once & 0xFF0000);
    ReleaseImage(p);
    ReleaseImage(plain);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(CompositeImage, FailuresGiveBackEverything) {
    EXPECT_EQ(LoadCompositeImage(IMAGE_SHAREABLE, "missing.epa", nullptr, nullptr, nullptr, nullptr,
                                 nullptr, 0, 0, nullptr),
              nullptr);
    // A part that cannot be read is left out; a source block outside the part too.
    void* p = Load({Part("missing.epa", 0, 0, 0), Part("dot.epa", 0, 0, 0, 30, 30)});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(At(p, 0, 0), kRed);
    ReleaseImage(p);

    testsupport::FakeTextureDevice device;
    // With the first texture creation failing, the load returns null and leaves no slot in use.
    device.fail_creation_at = 0;
    EXPECT_EQ(Load({Part("dot.epa", 0, 0, 0)}, kColourNormal, IMAGE_SHAREABLE | IMAGE_TEXTURED),
              nullptr);
    EXPECT_EQ(UsedSlots(), 0);

    // A name longer than a slot holds is refused.
    std::vector<GraphicBlendEntry> many(10, Part("a_rather_long_part_name_her.epa", 0, 0, 0));
    EXPECT_EQ(Load(many), nullptr);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(CompositeImage, GrowAndCloneEntries) {
    auto* base = static_cast<ImageCacheEntry*>(LoadCachedImage(IMAGE_SHAREABLE | IMAGE_RETURN_ENTRY,
                                                               "dot.epa", nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, kColourNormal));
    ASSERT_NE(base, nullptr);
    ImageCacheEntry* clone = CloneCacheEntry(base);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->pixels, base->pixels);
    EXPECT_EQ(clone->base, base);
    EXPECT_EQ(clone->ref_count, 0);
    // Grow so that the old picture hangs over the new block's left and top edges.
    ASSERT_TRUE(GrowCacheImage(clone, 10, 15, 40, 25));
    EXPECT_EQ(clone->width, 30);
    EXPECT_EQ(clone->height, 10);
    const auto* px = static_cast<const uint32_t*>(clone->pixels);
    EXPECT_EQ(px[0], kGreen);           // old (10, 15)
    EXPECT_EQ(px[4 * 30 + 9], kGreen);  // old (19, 19)
    EXPECT_EQ(px[4 * 30 + 10], 0u);     // right of the old picture
    EXPECT_EQ(px[5 * 30], 0u);          // below it
    // A zero width is refused, and so is a width too large to allocate.
    EXPECT_FALSE(GrowCacheImage(clone, 0, 0, 0, 5));
    EXPECT_FALSE(GrowCacheImage(clone, 0, 0, 1 << 30, 5));
    ReleaseCacheEntry(clone);  // releases the base with it
    EXPECT_EQ(UsedSlots(), 0);
}

}  // namespace
