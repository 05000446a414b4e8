/*
 * Tests the creation of graphic objects on a software graphics backend. It covers finding images
 * by name through an order of extensions, building objects and their children from definition
 * sections, colour and screen-capture objects, clones and rectangular parts, and giving back what
 * failed creations took. Each test writes its images or program files through graphics_ before
 * calling Start, then creates objects and looks them up by id with Object. Tests that install
 * logging hooks reinstall empty hooks before the fixture shuts graphics down, because the hooks
 * capture a local log.
 */
#include "graphics/object_create.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/image_cache.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/bmp_writer.h"
#include "support/graphics_scene.h"
#include "support/tga_writer.h"

namespace {

using namespace engine;
using testsupport::DefSection;
using testsupport::Object;

// Counts the image cache entries whose used field is non-zero, so a test can compare the count
// before and after creating objects.
int UsedCacheSlots() {
    return int(std::count_if(std::begin(g_aImageCache), std::end(g_aImageCache),
                             [](const ImageCacheEntry& e) { return e.used != 0; }));
}

// Builds a w by h buffer of three bytes per pixel in blue, green, red order, with every pixel the
// same; w is widened to size_t before the multiplication.
std::vector<uint8_t> Bgr(uint32_t w, uint32_t h, uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (size_t i = 0; i < px.size(); i += 3) {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
    }
    return px;
}

class ObjectCreation : public ::testing::Test {
protected:
    // Tests write their images and files before calling this, then create objects against the
    // started system.
    bool Start(const std::vector<DefSection>& defs = {}) { return graphics_.Start(defs); }
    // Reads the first 32-bit pixel of the object's image; the tests compare its low byte as the
    // blue channel.
    uint32_t FirstPixel(GraphicObject* o) { return *static_cast<const uint32_t*>(o->image); }
    testsupport::SoftGraphics graphics_;
};

TEST_F(ObjectCreation, ANameWithoutExtensionTriesEpThenTgaThenBmp) {
    // Only a has an .epa image; a and b also have TGA files, and b and c have BMP files, each with
    // its own blue value so the pixel shows which file was loaded.
    graphics_.WriteImage("a.epa", 2, 2, 0xFF0000AA);
    graphics_.WriteProgramFile("graph/a.tga",
                               testsupport::WriteTga(2, 2, 24, Bgr(2, 2, 0xBB, 0, 0)));
    graphics_.WriteProgramFile("graph/b.tga",
                               testsupport::WriteTga(2, 2, 24, Bgr(2, 2, 0xBB, 0, 0)));
    graphics_.WriteProgramFile("graph/b.bmp",
                               testsupport::WriteBmp(2, 2, 24, Bgr(2, 2, 0xCC, 0, 0)));
    graphics_.WriteProgramFile("graph/c.bmp",
                               testsupport::WriteBmp(2, 2, 24, Bgr(2, 2, 0xCC, 0, 0)));
    ASSERT_TRUE(Start());
    // A bare name prefers .epa, then .tga, then .bmp: a finds its .epa (0xAA) over its TGA, b
    // finds its TGA (0xBB) over its BMP, and c falls through to its BMP. A name with an extension
    // looks only for that file, so a.bmp gives nothing, and d has no file at all.
    struct {
        const char* name;
        uint32_t blue;  // 0: no object
    } const cases[] = {{"a", 0xAA},  {"b", 0xBB},     {"c", 0xCC},
                       {"a.bmp", 0}, {"b.bmp", 0xCC}, {"d", 0}};
    for (const auto& c : cases) {
        // Objects made this way are not in the list, so each one is freed by hand with
        // FreeUnregisteredObject.
        GraphicObject* o = CreateGraphicObject(c.name, 3, nullptr, 0);
        if (c.blue == 0) {
            EXPECT_EQ(o, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(FirstPixel(o) & 0xFF, c.blue) << c.name;
        FreeUnregisteredObject(o);
    }
}

TEST_F(ObjectCreation, PlainImagesStandOnTheBottomEdgeAtTheirSlot) {
    // The odd width of 41 shows the integer halving of the centre, 41 / 2 = 20.
    graphics_.WriteImage("odd.epa", 41, 30, 0xFF101010);
    ASSERT_TRUE(Start());
    GraphicObject* o = Object(AddObject("odd", 3, 5, 0));
    EXPECT_EQ(o->live.centre_x, 20);  // the middle of the bottom edge, halved as an integer
    EXPECT_EQ(o->live.centre_y, 30);
    // Slot 3 puts the pivot at the middle of the bottom of the 800 by 600 screen: x = 400 - 20 =
    // 380 and y = 600 - 30 = 570.
    EXPECT_EQ(o->live.x, 380);
    EXPECT_EQ(o->live.y, 570);
    EXPECT_EQ(o->priority, 5);
    EXPECT_EQ(o->live.show_bits, kShowAll);
    EXPECT_EQ(o->snapshot.flags, kStateNew);
}

TEST_F(ObjectCreation, DefinitionsGiveTheirLookAndPlaceTheirChildren) {
    graphics_.WriteImage("body.epa", 100, 200, 0xFF204060);
    graphics_.WriteImage("face.epa", 20, 20, 0xFF608040);
    // Each section is a name and its key = value lines. chara uses most keys, while face and
    // facefixed differ only by a centre and a position. part cuts a rectangle inside the 100-pixel
    // width, but badpart's 90 + 30 runs past it, and loop names itself as a child.
    ASSERT_TRUE(Start({
        {"chara",
         {"type = character", "layer = l_multi", "src = body.epa", "alpha = 200",
          "rgbcolor = 0x804020", "scale = 150", "xpos = 10", "ypos = 20", "name = hero",
          "child = face, 3", "child = facefixed, 1"}},
        {"face", {"src = face.epa"}},
        {"facefixed", {"src = face.epa", "xcenter = 2", "xpos = 5"}},
        {"part", {"src = body.epa", "filepos = 10, 20, 30, 40", "show = 0"}},
        {"badpart", {"src = body.epa", "filepos = 90, 0, 30, 40"}},
        {"loop", {"src = face.epa", "child = loop, 1"}},
    }));
    GraphicObject* o = Object(AddObject("chara", 0, 4, 0));
    EXPECT_EQ(o->blend, 1u);
    EXPECT_EQ(o->live.alpha, 200);
    EXPECT_EQ(o->live.red, 0x80);
    // The software level is the alpha scaled by the integer mean of the tint channels: (128 + 64 +
    // 32) / 3 = 74, then 200 * 74 / 255 = 58.
    EXPECT_EQ(o->live.packed_colour, uint32_t(200 * ((0x80 + 0x40 + 0x20) / 3) / 255));
    EXPECT_EQ(o->live.zoom_x, 150);
    EXPECT_EQ(o->live.x, 10);
    EXPECT_EQ(o->live.y, 20);
    EXPECT_STREQ(o->def_name, "hero");
    ASSERT_EQ(o->child_count, 2u);
    GraphicObject* face = o->children[0];
    // Placed relative to the parent without a centre or position: the pivots meet.
    EXPECT_EQ(face->live.x + face->live.centre_x, o->live.x + o->live.centre_x);
    EXPECT_EQ(face->live.y + face->live.centre_y, o->live.y + o->live.centre_y);
    // A child defined without its own centre also gets kInheritCentre on top of the 3 given in the
    // definition.
    EXPECT_EQ(face->inherit, 3u | kInheritCentre);
    GraphicObject* fixed = o->children[1];
    // facefixed's xpos of 5 is taken relative to the parent's x of 10, giving 15.
    EXPECT_EQ(fixed->live.centre_x, 2);
    EXPECT_EQ(fixed->live.x, 15);

    GraphicObject* part = Object(AddObject("part", 0, 5, 0));
    EXPECT_EQ(part->width, 30);
    EXPECT_EQ(part->live.source_x, 10);
    // 400 bytes is the 100-pixel row of the whole image at four bytes per pixel, not the 30-pixel
    // width of the part.
    EXPECT_EQ(part->pitch, 400u);  // rows of the whole image
    // show = 0 leaves only kShowPriority set.
    EXPECT_EQ(part->live.show_bits, kShowPriority);
    GraphicObject* bad = Object(AddObject("badpart", 0, 5, 0));
    EXPECT_EQ(bad->width, 100);  // a part outside the image is not taken
    EXPECT_EQ(bad->live.source_x, 0);

    GraphicObject* loop = Object(AddObject("loop", 0, 5, 0));  // a child naming itself ends
    // Walks the first-child chain; it must end well short of 20 levels, so the self-reference
    // stops instead of recursing without end.
    int depth = 0;
    for (GraphicObject* node = loop; node->child_count > 0; node = node->children[0]) ++depth;
    EXPECT_LT(depth, 20);
}

// Counts an object and all of its descendants recursively.
int TreeSize(const GraphicObject* object) {
    int size = 1;
    for (uint32_t i = 0; i < object->child_count; ++i) size += TreeSize(object->children[i]);
    return size;
}

// A definition naming itself more than once as a child would build a tree that grows with the
// power of the depth; one creation builds at most kMaxObjectsPerDefinition objects, and a
// tree within that is built whole.
TEST_F(ObjectCreation, OneDefinitionBuildsABoundedTree) {
    graphics_.WriteImage("dot.epa", 2, 2, 0xFF102030);
    ASSERT_TRUE(Start({
        {"twice", {"src = dot.epa", "child = twice, 1", "child = twice, 1"}},
        {"family", {"src = dot.epa", "child = kid, 1", "child = kid, 1", "child = kid, 1"}},
        {"kid", {"src = dot.epa", "child = dot, 1", "child = dot, 1"}},
    }));
    // twice doubles at each level, so it reaches the bound while holding at least 100 objects.
    // family is exactly 1 + 3 kids + 3 x 2 dots = 10, and is made right after twice to show the
    // bound counts each creation afresh.
    const struct {
        const char* name;
        int at_most, at_least;
    } cases[] = {{"twice", kMaxObjectsPerDefinition, 100},
                 {"family", 10, 10}};  // made after a tree that used the whole bound
    for (const auto& c : cases) {
        GraphicObject* root = Object(AddObject(c.name, 0, 5, 0));
        EXPECT_LE(TreeSize(root), c.at_most) << c.name;
        EXPECT_GE(TreeSize(root), c.at_least) << c.name;
    }
}

TEST_F(ObjectCreation, ColourObjectsAreNamedByTheirColourAndFullyVisible) {
    ASSERT_TRUE(Start());
    // A colour object is named $CLR$ followed by its colour in eight lowercase hex digits, and it
    // spans the 800-pixel screen width.
    GraphicObject* o = Object(AddColorObject(0, 0xFF000000, 2, 0));
    EXPECT_STREQ(o->name, "$CLR$ff000000");
    EXPECT_EQ(o->blend, 11u);
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->live.centre_x, 128);
    EXPECT_EQ(FirstPixel(o), 0xFF000000u);
    // Drawn above the black object by its higher priority 3, with the mode passed as its first
    // argument.
    GraphicObject* green = Object(AddColorObject(16, 0xFF00FF00, 3, 0));
    EXPECT_EQ(green->blend, 16u);
    DrawFrame();
    EXPECT_EQ(graphics_.Pixel(799, 599), 0xFF00FD00u);  // added over black: (255 x 254) >> 8
}

TEST_F(ObjectCreation, ACaptureOfTheScreenIsFullyVisibleAtOnce) {
    ASSERT_TRUE(Start());
    // One frame of a single colour is drawn and the list emptied, so the capture holds only what
    // that frame left on screen.
    AddColorObject(0, 0xFF4080C0, 1, 0);
    DrawFrame();
    const uint32_t drawn = graphics_.Pixel(10, 10);
    ClearObjectList();
    const uint32_t id = AddScreenCaptureObject(0, 30);
    GraphicObject* capture = Object(id);
    // The capture's priority is the given base plus one: 30 + 1 = 31.
    EXPECT_EQ(capture->priority, 31);
    EXPECT_EQ(capture->live.packed_colour, 255u);
    DrawFrame();
    // Redrawn at level 255, the capture comes out with each channel scaled by 254 / 256, as the
    // added colour in the colour test does; the alpha byte is forced on both sides.
    EXPECT_EQ(graphics_.Pixel(10, 10) | 0xFF000000u,
              0xFF000000u | ((((drawn >> 16) & 0xFF) * 254 >> 8) << 16) |
                  ((((drawn >> 8) & 0xFF) * 254 >> 8) << 8) | ((drawn & 0xFF) * 254 >> 8));
}

TEST_F(ObjectCreation, ACloneKeepsItsImageAfterItsSourceIsFreed) {
    graphics_.WriteImage("s.epa", 4, 4, 0xFF123456);
    std::vector<std::string> log;
    GraphicsHooks hooks;
    // The load hook stores the log's address as the animation stream, so the hold, release and
    // start hooks are called with a data pointer and their order can be checked.
    hooks.load_anime_file = [&](GraphicObject* o, const char*) {
        o->anim_streams[0] = &log;
        return 1u;
    };
    hooks.hold_anime_data = [&](void*) { log.push_back("hold"); };
    hooks.release_anime_data = [&](void*) { log.push_back("release"); };
    hooks.start_animation = [&](GraphicObject*, uint32_t n, void*) {
        log.push_back("start " + std::to_string(n));
    };
    InstallGraphicsHooks(hooks);
    ASSERT_TRUE(Start({{"anim", {"src = s.epa", "anime = walk.anm"}}}));
    GraphicObject* source = Object(AddObject("anim", 0, 5, 0));
    // The copy's priority is the base 30 plus the source's 5, and the copy takes no children.
    const uint32_t copy = AddClonedObject(source, 0, 0, 30);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(Object(copy)->priority, 35);
    EXPECT_EQ(Object(copy)->children, nullptr);
    // Deleting the source and drawing two frames lets the purge free it; the copy must still draw
    // its own pixels afterwards.
    DeleteObject(source);
    DrawFrame();
    DrawFrame();
    ASSERT_EQ(IsObjectRegistered(source), 0u);
    EXPECT_EQ(*static_cast<const uint32_t*>(Object(copy)->image), 0xFF123456u);
    // Both objects start animation 1 and the clone holds the shared data; only one release is
    // logged while the clone is still alive.
    EXPECT_EQ(log, (std::vector<std::string>{"start 1", "hold", "start 1", "release"}));
    InstallGraphicsHooks({});  // the log goes before graphics shut down
}

// A definition's layer and a copy's base come unchecked from the game's files and the script;
// the priority they add up to wraps around, as the properties' sums do.
TEST_F(ObjectCreation, PrioritiesAddedBeyondTheIntegersWrapAround) {
    graphics_.WriteImage("s.epa", 4, 4, 0xFF123456);
    ASSERT_TRUE(Start({{"top", {"src = s.epa", "type = 2147483647"}}}));
    // Adds in unsigned arithmetic so the expected sums wrap as two's complement instead of
    // overflowing signed integers.
    auto wrapped = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
    // A type of INT32_MAX plus the level band wraps to a negative priority.
    GraphicObject* top = AddObjectRelPtr("top", 0, 0, kLevelPriorityBand);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->priority, wrapped(INT32_MAX, kLevelPriorityBand));
    GraphicObject* source = Object(AddObject("s", 0, 5, 0));
    // The source sits at priority 5: INT32_MAX + 5 wraps, INT32_MIN + 5 stays in range, and 60 + 5
    // is plain.
    const struct {
        int32_t base;
        int32_t priority;
    } cases[] = {
        {INT32_MAX, wrapped(5, INT32_MAX)},
        {INT32_MIN, INT32_MIN + 5},
        {60, 65},
    };
    for (const auto& c : cases) {
        GraphicObject* copy = Object(AddClonedObject(source, 0, 0, c.base));
        ASSERT_NE(copy, nullptr) << c.base;
        EXPECT_EQ(copy->priority, c.priority) << c.base;
    }
}

TEST_F(ObjectCreation, APartCutFromAnObjectMustLieInsideItsImage) {
    // Each pixel holds its own index y * 4 + x, so every pixel of the 4 by 4 image differs.
    graphics_.WriteGraph("quad.epa", testsupport::EpOfPixels(4, 4, [](uint32_t x, uint32_t y) {
                             return 0xFF000000u | (y * 4 + x);
                         }));
    ASSERT_TRUE(Start());
    GraphicObject* source = Object(AddObject("quad", 0, 5, 0));
    // Placed at (10, 20), the part is cut from source offset (2, 1) with size 2 by 3, which fits
    // since 2 + 2 and 1 + 3 reach exactly 4.
    GraphicObject* part = CloneGraphicObjectRect(source, 10, 20, 2, 1, 2, 3);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->live.x, 10);
    EXPECT_EQ(part->width, 2);
    EXPECT_EQ(part->live.source_x, 2);
    EXPECT_EQ(part->live.source_y, 1);
    EXPECT_EQ(part->parent, nullptr);
    FreeUnregisteredObject(part);
    // An offset of 3 plus a width of 2 passes the 4-pixel edge, and a zero width is refused too.
    EXPECT_EQ(CloneGraphicObjectRect(source, 0, 0, 3, 0, 2, 2), nullptr);
    EXPECT_EQ(CloneGraphicObjectRect(source, 0, 0, 0, 0, 0, 2), nullptr);
    // A size in pixels of an object without a size changes nothing.
    source->width = 0;
    SetObjectSizePixels(source, 10, 10, 0);
    EXPECT_EQ(source->live.zoom_x, 100);
}

TEST_F(ObjectCreation, FailuresGiveBackWhatTheyTook) {
    std::vector<std::string> log;
    GraphicsHooks hooks;
    hooks.load_anime_file = [&](GraphicObject* o, const char*) {
        o->anim_streams[0] = &log;
        return 1u;
    };
    hooks.release_anime_data = [&](void*) { log.push_back("release"); };
    InstallGraphicsHooks(hooks);
    ASSERT_TRUE(Start({{"broken", {"src = missing.epa", "anime = walk.anm"}}}));
    const int slots = UsedCacheSlots();
    // broken loads its anime file before its image turns out to be missing, and the logged release
    // shows the data was given back; nothing has neither a definition nor an image.
    EXPECT_EQ(AddObject("broken", 0, 5, 0), 0u);
    EXPECT_EQ(AddObject("nothing", 0, 5, 0), 0u);
    EXPECT_EQ(AddColorObject(0, 0, 1, 0) != 0, true);
    // Only the colour object kept a cache slot, so the failed creations left none behind.
    EXPECT_EQ(UsedCacheSlots(), slots + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"release"}));
    EXPECT_EQ(CreateColorObject(0, 0, 10, 0xFF000000), nullptr);
    // No pixels give no object.
    EXPECT_EQ(CreateObjectFromPixels(nullptr, 4, 4, 1), nullptr);
    InstallGraphicsHooks({});
}

}  // namespace
