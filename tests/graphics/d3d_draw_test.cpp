// Object drawing of the Direct3D renderer: visibility of trees, exact tiles, whole-pixel
// colour quads, repeats, the quake, vertex lists and the snapshot's geometry.
#include "graphics/d3d_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/d3d_frame.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/d3d_graphics.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;
using testsupport::EpOfPixels;
using testsupport::Object;

class D3DDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // Column x of "cols" has blue x & 255 and green x >> 8: a drawn pixel tells its column.
        graphics_.WriteGraph("cols.epa", EpOfPixels(300, 4, [](uint32_t x, uint32_t) {
                                 return 0xFF000000u | (x & 0xFF) | ((x >> 8) << 8);
                             }));
        // Row y of "rows" has red 16 y.
        graphics_.WriteGraph("rows.epa", EpOfPixels(32, 16, [](uint32_t, uint32_t y) {
                                 return 0xFF000000u | (y * 16) << 16;
                             }));
        graphics_.WriteImage("red.epa", 20, 20, 0xFFFF0000u);
        graphics_.WriteImage("blue.epa", 10, 10, 0xFF0000FFu);
        ASSERT_TRUE(graphics_.Start());
    }
    GraphicObject* Add(const char* name, float x, float y, int32_t priority = 5) {
        GraphicObject* o = Object(AddObject(name, 0, priority, 0));
        SetObjectPosition(o, x, y, 0);
        return o;
    }
    // The pixels of row y from x0 to x1 (excluded).
    std::vector<uint32_t> Row(int y, int x0, int x1) {
        std::vector<uint32_t> out;
        for (int x = x0; x < x1; ++x) out.push_back(graphics_.Pixel(x, y));
        return out;
    }
    static void RenderD3DFrameForSnapshot() { RenderD3DFrame(false, false, false); }
    testsupport::D3DGraphics graphics_;
};

TEST_F(D3DDraw, AnUnscaledImageReproducesItsTexelsAndColourQuadsLieOnWholePixels) {
    Add("cols", 10, 20);
    SetObjectPosition(Object(AddColorObject(0, 0xFF00FF00u, 6, 0)), 400, 300, 0);
    DrawFrame();
    for (int x = 0; x < 300; x += 37) {
        ASSERT_EQ(graphics_.Pixel(10 + x, 21), 0xFF000000u | (x & 0xFF) | ((x >> 8) << 8)) << x;
    }
    EXPECT_EQ(graphics_.Pixel(9, 21), 0u);
    EXPECT_EQ(graphics_.Pixel(310, 21), 0u);
    EXPECT_EQ(graphics_.Pixel(10, 24), 0u);
    // The 800 x 600 colour quad at (400, 300) covers exactly [400, 800) x [300, 600).
    EXPECT_EQ(graphics_.Pixel(400, 300), 0xFF00FF00u);
    EXPECT_EQ(graphics_.Pixel(799, 599), 0xFF00FF00u);
    EXPECT_EQ(graphics_.Pixel(399, 300), 0u);
    EXPECT_EQ(graphics_.Pixel(400, 299), 0u);
}

TEST_F(D3DDraw, VisibilityDecidesForTheObjectOrForItsWholeTree) {
    struct Case {
        const char* name;
        void (*arrange)(GraphicObject*);
        bool parent_drawn, child_drawn;
    } cases[] = {
        {"shown", [](GraphicObject*) {}, true, true},
        {"alpha 0", [](GraphicObject* o) { SetObjectAlpha(o, 0, 0); }, false, true},
        {"hidden", [](GraphicObject* o) { SetObjectShowBits(o, 0, 1); }, false, false},
        {"priority hidden", [](GraphicObject* o) { SetObjectShowBits(o, 0, 4); }, false, false},
        {"deleted", [](GraphicObject* o) { DeleteObject(o); }, false, false},
    };
    for (const Case& c : cases) {
        ClearObjectList();
        GraphicObject* parent = Add("red", 100, 100);
        GraphicObject* child = AddChildObject(parent, "blue", 0);
        ASSERT_NE(child, nullptr);
        SetObjectPosition(child, 300, 300, 0);
        c.arrange(parent);
        DrawFrame();
        EXPECT_EQ(graphics_.Pixel(105, 105) == 0xFFFF0000u, c.parent_drawn) << c.name;
        EXPECT_EQ(graphics_.Pixel(305, 305) == 0xFF0000FFu, c.child_drawn) << c.name;
    }
}

TEST_F(D3DDraw, ARepeatedImageFillsTheScreenFromItsPosition) {
    struct Case {
        float x;
        std::vector<int> starts;  // where column 0 of the image lands on the screen
        uint32_t left_edge;       // the image column at the screen's left edge
    } cases[] = {
        {30, {30, 130, 230, 330, 430, 530, 630, 730}, 70},  // the first repeat starts at -70
        {-30, {70, 170, 270, 370, 470, 570, 670, 770}, 30},
        {0, {0, 100, 200, 300, 400, 500, 600, 700}, 0},
        // Positions past the 32-bit integers (a script's largest, moved on) repeat from there.
        {2147483648.0f, {48, 148, 248, 348, 448, 548, 648, 748}, 52},
        {-3.0e9f, {0, 100, 200, 300, 400, 500, 600, 700}, 0},
    };
    for (const Case& c : cases) {
        ClearObjectList();
        GraphicObject* o = Add("cols", c.x, 10);
        RECT part{0, 0, 100, 4};
        SetObjectSourceRect(o, &part, 0);
        o->width = 100;
        o->chain = 1;
        DrawFrame();
        for (int start : c.starts) {
            EXPECT_EQ(graphics_.Pixel(start, 11), 0xFF000000u) << c.x << " at " << start;
            EXPECT_EQ(graphics_.Pixel(start + 20, 11), 0xFF000014u) << c.x << " at " << start;
        }
        EXPECT_EQ(graphics_.Pixel(0, 11), 0xFF000000u | c.left_edge) << c.x;
    }
    // Without a width the repeat has nothing to step by: nothing is drawn.
    ClearObjectList();
    GraphicObject* o = Add("cols", 0, 10);
    o->chain = 3;
    o->width = 0;
    DrawFrame();
    EXPECT_EQ(graphics_.Pixel(5, 11), 0u);
}

TEST_F(D3DDraw, TheQuakeDrawsTheImageLineByLineWithItsShift) {
    GraphicObject* o = Add("red", 100, 100);
    SetObjectQuake(o, 10.0f, 0.0f, 1);
    // Amplitude y 0: every line has the shift of the phase; a quarter turn shifts by 10.
    o->live.quake_phase = 1.5707964f;
    DrawFrame();
    std::vector<uint32_t> want(24, 0u);
    std::fill(want.begin() + 2, want.begin() + 22, 0xFFFF0000u);
    EXPECT_EQ(Row(105, 108, 132), want);
    EXPECT_EQ(graphics_.Pixel(115, 100), 0xFFFF0000u);
    EXPECT_EQ(graphics_.Pixel(115, 119), 0xFFFF0000u);
    // Amplitude x 0: no shift at all.
    SetObjectQuake(o, 0.0f, 0.0f, 1);
    o->live.quake_on = 1;
    DrawFrame();
    EXPECT_EQ(graphics_.Pixel(100, 110), 0xFFFF0000u);
    EXPECT_EQ(graphics_.Pixel(99, 110), 0u);
}

// The quake's phase runs on in every frame: a quaking picture keeps moving while nothing else
// changes, and stands still again once the quake is off.
TEST_F(D3DDraw, AQuakeKeepsMovingWhileNothingElseChanges) {
    GraphicObject* o = Add("rows", 100, 100);
    SetObjectQuake(o, 10.0f, 0.1f, 100);
    std::vector<std::vector<uint32_t>> rows;
    for (int frame = 0; frame < 3; ++frame) {
        DrawFrame();
        rows.push_back(Row(105, 80, 150));
    }
    EXPECT_NE(rows[1], rows[0]);
    EXPECT_NE(rows[2], rows[1]);
    SetObjectQuake(o, 0.0f, 0.0f, 1);
    DrawFrame();
    const std::vector<uint32_t> still = Row(105, 80, 150);
    DrawFrame();
    EXPECT_EQ(Row(105, 80, 150), still);
}

TEST_F(D3DDraw, TheSnapshotIsDrawnWithItsOwnGeometry) {
    GraphicObject* o = Add("red", 100, 100);
    DrawFrame();
    SetObjectZoom(o, 200, 0);
    // A transition draws the old screen from the snapshot, which does not have the zoom yet.
    RenderD3DFrameForSnapshot();
    EXPECT_EQ(graphics_.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(graphics_.Pixel(95, 100), 0u);
    EXPECT_EQ(o->dirty, 0u) << "the live geometry was rebuilt all the same";
    EXPECT_FLOAT_EQ(o->live.transformed_quads[0][0], -10.0f);
    EXPECT_FLOAT_EQ(o->snapshot.transformed_quads[0][0], 0.0f);
}

TEST_F(D3DDraw, AVertexListIsOnePrimitiveOverAllItsVertices) {
    GraphicObject* o = Add("red", 100, 100);
    o->draw_kind = kDrawVertexList;
    o->primitive = 2;
    o->count = 5;
    const float fan[10] = {10, 10, 20, 0, 20, 20, 0, 20, 0, 0};
    std::copy_n(fan, 10, &o->live.quads[0][0]);
    o->dirty = kDirtyAll;
    std::vector<platform::d3d::DeviceCall> log;
    g_pD3DDevice->SetCallLogForTesting(&log);
    DrawFrame();
    g_pD3DDevice->SetCallLogForTesting(nullptr);
    int draws = 0;
    for (const auto& call : log) {
        if (call.kind != platform::d3d::DeviceCall::Kind::Draw) continue;
        ++draws;
        EXPECT_EQ(call.state, uint32_t(platform::d3d::PrimitiveType::TriangleFan));
        EXPECT_EQ(call.value, 5u);
    }
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(graphics_.Pixel(110, 110), 0xFFFF0000u);
}

}  // namespace
