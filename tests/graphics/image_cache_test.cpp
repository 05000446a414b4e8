/*
 * Tests the image cache, a fixed table of slots that the tests find by name, colour mode and
 * texturing, each holding decoded pixels and, for textured images, a null-terminated array of tile
 * textures. Images come from files in the graph or save folder, from blank masks and canvases,
 * from pixel buffers and from file data in memory. Shared requests reuse a slot and count
 * references, while private requests, masks and canvases with parts get slots of their own. The
 * fixture starts the store before each test, tests release all they load and require no slot left
 * in use, and fake texture devices record uploads, releases and failures.
 */
#include "graphics/image_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/compose.h"
#include "support/bmp_writer.h"
#include "support/image_fake_textures.h"
#include "support/image_store_folder.h"
#include "support/thum_writer.h"

namespace {

using namespace engine;
using testsupport::EpOfColour;
using testsupport::EpOfPixels;

constexpr uint32_t kShared = IMAGE_SHAREABLE;

// Reads the first pixel as one 32-bit value.
uint32_t FirstPixel(const void* pixels) {
    return *static_cast<const uint32_t*>(pixels);
}

// The slot owning the pointer, or null once it has been freed.
ImageCacheEntry* Entry(const void* pointer) {
    return FindCacheEntryByPointer(pointer);
}

// Counts used slots across the whole table; tests end by requiring 0.
int UsedSlots() {
    int n = 0;
    for (const ImageCacheEntry& e : g_aImageCache) n += e.used ? 1 : 0;
    return n;
}

// Loads without asking for size, depth, tile count or tile edge.
void* Load(uint32_t flags, const char* name, uint32_t colour_mode = kColourNormal) {
    return LoadCachedImage(flags, name, nullptr, nullptr, nullptr, nullptr, nullptr, colour_mode);
}

class ImageCache : public ::testing::Test {
protected:
    void SetUp() override { InitGraphicBase(); }
    void RemoveGraph(const std::string& name) {
        std::filesystem::remove(folder_.ProgramFolder() / "graph" / name);
    }
    testsupport::ImageStoreFolder folder_;
};

TEST_F(ImageCache, SharedLoadsCountReferences) {
    folder_.WriteGraph("bg01.epa", EpOfColour(4, 3, 0xFFFF0000));
    int32_t w = 0, h = 0;
    uint32_t bpp = 0;
    void* a = LoadCachedImage(kShared, "bg01.epa", &w, &h, &bpp, nullptr, nullptr, kColourNormal);
    void* b = Load(kShared, "bg01.epa");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(bpp, 32u);
    // After two loads of one slot the count reads 1: it counts holders beyond the first.
    EXPECT_EQ(Entry(a)->ref_count, 1);
    // The short call shape of the text and effect code shares the same slot with mode 1.
    EXPECT_EQ(LoadCachedImage("bg01.epa", 1, kColourNormal, &w, nullptr), a);
    // Mode 0 of the short form returns a private copy instead of the shared slot.
    uint32_t* own = LoadCachedImage("bg01.epa", 0, kColourNormal, nullptr, nullptr);
    EXPECT_NE(own, a);
    ReleaseImage(own);
    ReleaseImage(a);
    ReleaseImage(a);
    EXPECT_NE(Entry(a), nullptr);
    // The third release frees the slot: one each for the two shared loads and the short-form load.
    ReleaseImage(a);
    EXPECT_EQ(Entry(a), nullptr);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(ImageCache, ColourModesAndPrivateRequestsMakeTheirOwnSlots) {
    folder_.WriteGraph("bg01.epa", EpOfColour(4, 3, 0xFFFF0000));
    void* shared = Load(kShared, "bg01.epa");
    // Another colour mode is decoded from the file again and converted.
    void* mono = Load(kShared, "bg01.epa", kColourMono);
    ASSERT_NE(mono, nullptr);
    EXPECT_NE(mono, shared);
    // Red decoded in mono mode gives grey 0x4C in every colour channel.
    EXPECT_EQ(FirstPixel(mono), 0xFF4C4C4Cu);

    // With the file gone, private requests are served by copying the shared slot, and each
    // gets a slot of its own.
    RemoveGraph("bg01.epa");
    void* own1 = Load(0, "bg01.epa");
    void* own2 = Load(0, "bg01.epa");
    ASSERT_NE(own1, nullptr);
    ASSERT_NE(own2, nullptr);
    EXPECT_NE(own1, shared);
    EXPECT_NE(own1, own2);
    EXPECT_EQ(FirstPixel(own1), 0xFFFF0000u);
    // A private copy carries flags 0, without the shareable bit.
    EXPECT_EQ(Entry(own1)->flags, 0u);

    // An untextured shared request when only a textured slot exists copies it as well.
    testsupport::FakeTextureDevice device;
    void* textured = Load(kShared | IMAGE_TEXTURED, "bg01.epa", kColourMono);
    ASSERT_NE(textured, nullptr);
    ReleaseImage(mono);
    // The mono slot is released first so that only the textured mono slot is left to copy from.
    void* untextured = Load(kShared, "bg01.epa", kColourMono);
    ASSERT_NE(untextured, nullptr);
    EXPECT_EQ(FirstPixel(untextured), 0xFF4C4C4Cu);

    for (void* p : {shared, own1, own2, textured, untextured}) ReleaseImage(p);
    EXPECT_EQ(UsedSlots(), 0);
    // Releasing the textured slot released all of its textures.
    EXPECT_EQ(device.Live(), 0);
}

// The 2 x 2 pixels of a thumbnail in one colour.
std::vector<uint8_t> SolidPixels(uint32_t colour) {
    std::vector<uint8_t> pixels(2 * 2 * 4);
    // Copies the colour in host byte order into each of the four pixels.
    for (int i = 0; i < 4; ++i) std::memcpy(&pixels[i * 4], &colour, 4);
    return pixels;
}

TEST_F(ImageCache, ThumbnailsComeFromTheSaveFolderAndCanBeRetired) {
    const std::vector<uint8_t> green = SolidPixels(0xFF00FF00u), blue = SolidPixels(0xFF0000FFu);
    folder_.WriteProgramFile("save/thumb003.gra", testsupport::WriteThum(2, 2, green));
    // The same name in upper case, placed in graph with another colour.
    folder_.WriteGraph("THUMB003.GRA", testsupport::WriteThum(2, 2, blue));
    void* save = Load(kShared, "thumb003.gra");
    void* graph = Load(kShared, "THUMB003.GRA");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(graph, nullptr);
    // The lower-case name was read from save and the upper-case one from graph, into separate
    // slots.
    EXPECT_EQ(FirstPixel(save), 0xFF00FF00u);
    EXPECT_EQ(FirstPixel(graph), 0xFF0000FFu);

    // The thumbnail is rewritten; after retiring the old slot the next load reads the file.
    folder_.WriteProgramFile("save/thumb003.gra", testsupport::WriteThum(2, 2, blue));
    // A rewritten file alone does not refresh the cache: the load is a hit that adds a reference,
    // released on the next line.
    EXPECT_EQ(Load(kShared, "thumb003.gra"), save);
    ReleaseImage(save);
    InvalidateCachedImage("thumb003.gra");
    void* fresh = Load(kShared, "thumb003.gra");
    ASSERT_NE(fresh, save);
    EXPECT_EQ(FirstPixel(fresh), 0xFF0000FFu);
    int32_t w = 0;
    EXPECT_EQ(GetImageSize(save, &w, nullptr), 1);  // still valid for its holder
    // The old slot now carries the retired name, which is why the load before returned a new slot.
    EXPECT_STREQ(Entry(save)->name, kRetiredImageName);
    for (void* p : {save, graph, fresh}) ReleaseImage(p);
    EXPECT_EQ(UsedSlots(), 0);
}

// A name may have several slots: a private copy, another texturing. Retiring the name retires
// them all, or a rewritten thumbnail would still be served from the one left.
TEST_F(ImageCache, RetiringANameRetiresEverySlotOfIt) {
    const std::vector<uint8_t> green = SolidPixels(0xFF00FF00u), blue = SolidPixels(0xFF0000FFu);
    testsupport::FakeTextureDevice device;
    const struct {
        const char* what;
        uint32_t first_flags;
    } cases[] = {
        {"a private copy loaded before the shared slot", 0},
        {"a textured slot loaded before the untextured one", kShared | IMAGE_TEXTURED},
    };
    for (const auto& c : cases) {
        folder_.WriteProgramFile("save/thumb001.gra", testsupport::WriteThum(2, 2, green));
        // A slot that the following shared load does not reuse.
        void* first = Load(c.first_flags, "thumb001.gra");
        void* shared = Load(kShared, "thumb001.gra");
        ASSERT_NE(first, nullptr) << c.what;
        ASSERT_NE(shared, nullptr) << c.what;
        folder_.WriteProgramFile("save/thumb001.gra", testsupport::WriteThum(2, 2, blue));
        InvalidateCachedImage("thumb001.gra");
        // Must come out blue, so neither the earlier slot nor the shared one may still answer the
        // name.
        void* fresh = Load(kShared, "thumb001.gra");
        ASSERT_NE(fresh, nullptr) << c.what;
        EXPECT_EQ(FirstPixel(fresh), 0xFF0000FFu) << c.what;
        for (void* p : {first, shared, fresh}) ReleaseImage(p);
        EXPECT_EQ(UsedSlots(), 0) << c.what;
    }
}

TEST_F(ImageCache, MasksAreBlankOrReadAndNeverShared) {
    int32_t w = 0, h = 0;
    // A nonzero first argument packs width in the high 16 bits and height in the low 16: 800 x
    // 65536 + 600 asks for an 800 x 600 mask filled with 255 and read from no file.
    uint8_t* blank = LoadMaskImage(800u * 65536u + 600u, "CBUTTON_SELECT", &w, &h);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(std::vector<uint8_t>(blank, blank + 800 * 600), std::vector<uint8_t>(800 * 600, 255));
    EXPECT_EQ(Entry(blank)->bits_per_pixel, 8u);
    EXPECT_EQ(Entry(blank)->flags, IMAGE_MASK);

    std::vector<uint8_t> indices = {1, 2, 3, 4, 5, 6};
    folder_.WriteGraph("hit.bmp", testsupport::WriteBmp(3, 2, 8, indices));
    uint8_t* a = LoadMaskImage(0, "hit.bmp", &w, &h);
    uint8_t* b = LoadMaskImage(0, "hit.bmp", nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each mask load gets its own slot, even for the same file.
    EXPECT_NE(a, b);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 6), indices);
    EXPECT_EQ(LoadMaskImage(0, "missing.bmp", nullptr, nullptr), nullptr);
    // Width 0 and height 5: refused.
    EXPECT_EQ(LoadMaskImage(0x00000005, "empty width", nullptr, nullptr), nullptr);
    for (void* p : {static_cast<void*>(blank), static_cast<void*>(a), static_cast<void*>(b)}) {
        ReleaseImage(p);
    }
    EXPECT_EQ(UsedSlots(), 0);
}

// Graphics starting while the store already holds images (asked for while graphics were down)
// free them: under the leak check the test fails otherwise.
TEST_F(ImageCache, AStoreStartedAgainFreesWhatItHeld) {
    folder_.WriteGraph("bg01.epa", EpOfColour(4, 3, 0xFFFF0000));
    ASSERT_NE(LoadMaskImage(0x00100010, "early", nullptr, nullptr), nullptr);
    ASSERT_NE(Load(kShared, "bg01.epa"), nullptr);
    InitGraphicBase();
    // Nothing is released here, so anything the restart failed to free would show as a leak.
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(ImageCache, AFullTableFailsLoadsButNotHits) {
    folder_.WriteGraph("bg01.epa", EpOfColour(2, 2, 0xFF102030));
    folder_.WriteGraph("bg02.epa", EpOfColour(2, 2, 0xFF102030));
    void* held = Load(kShared, "bg01.epa");
    std::vector<void*> masks;
    // Fills every remaining slot with 1 x 1 blank masks, each taking a new slot because masks are
    // never shared.
    while (UsedSlots() < kImageCacheSlots) {
        masks.push_back(LoadMaskImage(0x00010001, "m", nullptr, nullptr));
    }
    EXPECT_EQ(Load(kShared, "bg02.epa"), nullptr);
    EXPECT_EQ(LoadMaskImage(0x00010001, "m", nullptr, nullptr), nullptr);
    // A hit on an existing slot still succeeds and adds a reference, hence the two releases of
    // held.
    EXPECT_EQ(Load(kShared, "bg01.epa"), held);
    ReleaseImage(held);
    ReleaseImage(held);
    for (void* m : masks) ReleaseImage(m);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(ImageCache, TexturedImagesAreCutIntoTiles) {
    testsupport::FakeTextureDevice device;
    folder_.WriteGraph("wide.epa", EpOfPixels(300, 200, [](uint32_t x, uint32_t y) {
                           // Each pixel encodes its own position, y from bit 12 up and x in the
                           // low bits, so a tile's first pixel shows its origin.
                           return 0xFF000000u | y << 12 | x;
                       }));
    uint32_t tiles = 0, edge = 0;
    void* p = LoadCachedImage(kShared | IMAGE_TEXTURED, "wide.epa", nullptr, nullptr, nullptr,
                              &tiles, &edge, kColourNormal);
    ASSERT_NE(p, nullptr);
    int32_t across = 0, down = 0;
    // The edge and tile count must match what ChooseTileSize gives for 300 x 200.
    EXPECT_EQ(edge, uint32_t(ChooseTileSize(300, 200, &across, &down)));
    EXPECT_EQ(tiles, uint32_t(across * down));
    ImageCacheEntry* e = Entry(p);
    // The returned pointer is the slot's texture array, not its pixels; GetImageOfTextures maps it
    // back to the pixels.
    ASSERT_EQ(static_cast<void*>(e->textures), p);
    EXPECT_EQ(e->textures[tiles], nullptr);
    EXPECT_EQ(GetImageOfTextures(p), e->pixels);
    ASSERT_EQ(device.uploads.size(), size_t(tiles));
    // The last tile holds the bottom-right corner of the image, cleared first.
    const auto& last = device.uploads.back();
    // Tiles are numbered across then down, so the last one lies in the last column and row of the
    // grid.
    const int32_t tx = int32_t((tiles - 1) % uint32_t(across) * edge);
    const int32_t ty = int32_t((tiles - 1) / uint32_t(across) * edge);
    EXPECT_EQ(last.x, 0);
    // Edge tiles are clipped to the image, and the rest of the texture is cleared before the
    // upload.
    EXPECT_EQ(last.w, std::min<int32_t>(int32_t(edge), 300 - tx));
    EXPECT_EQ(last.h, std::min<int32_t>(int32_t(edge), 200 - ty));
    EXPECT_EQ(last.first_pixel, 0xFF000000u | uint32_t(ty) << 12 | uint32_t(tx));
    EXPECT_TRUE(last.clear);
    ReleaseImage(p);
    std::vector<int> all(tiles);
    for (uint32_t k = 0; k < tiles; ++k) all[k] = int(k);
    // Release frees each tile texture once, in tile order.
    EXPECT_EQ(device.released, all);
}

TEST_F(ImageCache, AFailedTextureLeavesNothingBehind) {
    testsupport::FakeTextureDevice device;
    // The third texture creation fails; the two already made are released and the load keeps no
    // slot.
    device.fail_creation_at = 2;
    folder_.WriteGraph("wide.epa", EpOfColour(300, 100, 0xFF000000));
    EXPECT_EQ(Load(kShared | IMAGE_TEXTURED, "wide.epa"), nullptr);
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(device.released, (std::vector<int>{0, 1}));
    // Without a texture device textured requests fail too.
    engine::SetTextureDevice(nullptr);
    EXPECT_EQ(Load(kShared | IMAGE_TEXTURED, "wide.epa"), nullptr);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(ImageCache, CanvasesFillComposeAndShareByName) {
    folder_.WriteGraph("dot.epa", EpOfColour(2, 2, 0xFF00FF00));
    GraphicBlendEntry parts[3] = {};
    std::strcpy(parts[0].szName, "dot.epa");
    parts[0].aiValue[1] = 1;  // to (1, 1)
    parts[0].aiValue[2] = 1;
    std::strcpy(parts[1].szName, "dot.epa");
    parts[1].aiValue[1] = 3;  // reaches past the canvas: left out
    std::strcpy(parts[2].szName, "missing.epa");
    uint32_t tiles = 9, edge = 9;
    auto* canvas = static_cast<uint32_t*>(
        LoadCanvasImage(kShared, "panel", 4, 3, 0x80FF0000, &tiles, &edge, 3, parts));
    ASSERT_NE(canvas, nullptr);
    // An untextured canvas reports no tiles and edge 0, overwriting the 9s.
    EXPECT_EQ(tiles, 0u);
    EXPECT_EQ(edge, 0u);
    const uint32_t r = 0x80FF0000, g = 0xFF00FF00;
    EXPECT_EQ(std::vector<uint32_t>(canvas, canvas + 12),
              (std::vector<uint32_t>{r, r, r, r, r, g, g, r, r, g, g, r}));
    EXPECT_EQ(Entry(canvas)->flags, 0u);  // a canvas with parts is not shareable

    // A slot of the name and size serves; a request of another size gets a slot of its own
    // (a smaller block would be read past its end); a mask never serves.
    EXPECT_EQ(LoadCanvasImage(0, "panel", 4, 3, 0, nullptr, nullptr, 0, nullptr), canvas);
    // The same name at 9 x 9 must get a new slot.
    void* larger = LoadCanvasImage(0, "panel", 9, 9, 0, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(larger, nullptr);
    EXPECT_NE(larger, static_cast<void*>(canvas));
    ReleaseImage(larger);
    uint8_t* mask = LoadMaskImage(0x00010001, "flat", nullptr, nullptr);
    void* flat = LoadCanvasImage(kShared, "flat", 2, 2, 0, nullptr, nullptr, 0, nullptr);
    // The mask named flat is not handed out for a canvas request of that name.
    EXPECT_NE(flat, static_cast<void*>(mask));
    // A textured request is not served by a slot without textures.
    testsupport::FakeTextureDevice device;
    uint32_t flat_tiles = 0;
    void* flat_textured = LoadCanvasImage(kShared | IMAGE_TEXTURED, "flat", 2, 2, 0, &flat_tiles,
                                          nullptr, 0, nullptr);
    ASSERT_NE(flat_textured, nullptr);
    // A 2 x 2 canvas fits in one tile.
    EXPECT_EQ(flat_tiles, 1u);
    EXPECT_EQ(GetImageOfTextures(flat_textured), FindCacheEntryByPointer(flat_textured)->pixels);
    ReleaseImage(flat_textured);
    // A zero width is refused.
    EXPECT_EQ(LoadCanvasImage(0, "bad", 0, 5, 0, nullptr, nullptr, 0, nullptr), nullptr);
    for (void* p :
         {static_cast<void*>(canvas), static_cast<void*>(canvas), static_cast<void*>(mask), flat}) {
        ReleaseImage(p);
    }
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(ImageCache, ImagesFromPixelsAndFromFileData) {
    testsupport::FakeTextureDevice device;
    const uint32_t pixels[4] = {1, 2, 3, 4};
    // The pixels are copied into a new slot named kPixelsImageName that keeps the shareable flag.
    void* copy = CreateImageFromPixels(kShared, pixels, 2, 2, nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, pixels, 16), 0);
    EXPECT_STREQ(Entry(copy)->name, kPixelsImageName);
    EXPECT_EQ(Entry(copy)->flags, kShared);

    // A blank textured image gets its tiles without an upload and is never shared.
    uint32_t tiles = 0;
    // 40 x 40 fits one tile; null pixels mean no upload.
    void* blank = CreateImageFromPixels(kShared | IMAGE_TEXTURED, nullptr, 40, 40, &tiles, nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(tiles, 1u);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(GetImageOfTextures(blank), Entry(blank)->pixels);
    // The shareable bit is dropped, leaving only IMAGE_TEXTURED.
    EXPECT_EQ(Entry(blank)->flags, IMAGE_TEXTURED);

    std::vector<uint8_t> file = EpOfColour(3, 1, 0xFF123456);
    int32_t w = 0;
    void* decoded = CreateImageFromFileData(0, file.data(), file.size(), &w, nullptr, nullptr,
                                            nullptr, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_STREQ(Entry(decoded)->name, kFileDataImageName);
    // Ten bytes of the file are too few to decode.
    EXPECT_EQ(
        CreateImageFromFileData(0, file.data(), 10, nullptr, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // The arguments are x, y, width and height: x 1 with width 3 reaches past a 3-wide image, and
    // a negative x lies outside.
    EXPECT_TRUE(IsRectInImage(decoded, 0, 0, 3, 1));
    EXPECT_FALSE(IsRectInImage(decoded, 1, 0, 3, 1));
    EXPECT_FALSE(IsRectInImage(decoded, -1, 0, 1, 1));
    // RECT right and bottom are exclusive: bottom 2 passes the single row.
    RECT inside{0, 0, 3, 1}, outside{0, 0, 3, 2};
    EXPECT_TRUE(IsRectWithinImage(decoded, &inside));
    EXPECT_FALSE(IsRectWithinImage(decoded, &outside));
    for (void* p : {copy, blank, decoded}) ReleaseImage(p);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(ImageCache, ReferencesAndLookups) {
    folder_.WriteGraph("Bg01.epa", EpOfColour(2, 2, 0xFF000000));
    void* p = Load(kShared, "Bg01.epa");
    ASSERT_NE(p, nullptr);
    // AddImageRef answers 1 for a pointer a slot owns and 0 for any other, here the address of the
    // local.
    EXPECT_EQ(AddImageRef(p), 1);
    EXPECT_EQ(AddImageRef(&p), 0);
    // Name lookup ignores case.
    ImageCacheEntry* found = FindCachedImageByName("BG01.EPA");
    ASSERT_EQ(found, Entry(p));
    // Count 2 after the load, AddImageRef and the lookup, so the lookup also takes a reference,
    // paired with ReleaseCacheEntry.
    EXPECT_EQ(found->ref_count, 2);
    ReleaseImage(&p);  // owned by no slot: nothing
    ReleaseCacheEntry(found);
    // Two more releases free the slot: one for the load and one for AddImageRef.
    ReleaseImage(p);
    ReleaseImage(p);
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(FindCachedImageByName("BG01.EPA"), nullptr);
}

TEST_F(ImageCache, BadNamesAndFilesFailWithoutKeepingASlot) {
    // Starts like an EP file but is too short to parse.
    folder_.WriteGraph("bad.epa", std::vector<uint8_t>{'E', 'P', 1, 1, 2, 0, 0, 0, 9});
    folder_.WriteProgramFile("secret.epa", EpOfColour(1, 1, 0xFF000000));
    const std::string too_long(300, 'a');
    // A bad file, a missing one, names leaving graph by a parent step or a drive letter, and a
    // 300-character name.
    const char* names[] = {"bad.epa", "missing.epa", "..\\secret.epa", "G:\\secret.epa",
                           too_long.c_str()};
    for (const char* name : names) {
        EXPECT_EQ(Load(kShared, name), nullptr) << name;
    }
    EXPECT_EQ(UsedSlots(), 0);
}

TEST(ImageStore, StartsItselfAndIsDownAfterShutdown) {
    testsupport::ImageStoreFolder folder;
    folder.WriteGraph("a.epa", EpOfColour(1, 1, 0xFF000000));
    // The store is down until something asks for it; the first load starts it.
    EXPECT_FALSE(g_bImageStoreUp);
    void* p = Load(kShared, "a.epa");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(g_bImageStoreUp);
    ShutdownImageStore();
    EXPECT_FALSE(g_bImageStoreUp);
    EXPECT_EQ(UsedSlots(), 0);
    // After shutdown the old pointer belongs to no slot.
    EXPECT_EQ(AddImageRef(p), 0);
}

}  // namespace
