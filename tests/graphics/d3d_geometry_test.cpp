// The Direct3D renderer's object geometry: tiles cut to the source rectangle, vertex lists,
// colour quads, zoom, rotation and the mesh displacement.
#include "graphics/d3d_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "graphics/image_cache.h"
#include "support/image_store_folder.h"

namespace {

using namespace engine;

struct Corners {
    float x[4], y[4];
};

Corners Of(const float q[8]) {
    return Corners{{q[0], q[1], q[2], q[3]}, {q[4], q[5], q[6], q[7]}};
}

class D3DGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        InitGraphicBase();
        object_ = std::make_unique<GraphicObject>();
        GraphicObjectState& s = object_->live;
        s.zoom_x = s.zoom_y = 100.0f;
        object_->dirty = kDirtyAll;
    }
    // An image object of 300 x 200 pixels cut into tiles of 128.
    void MakeImageObject() {
        object_->image = LoadCanvasImage(0, "canvas", 300, 200, 0, nullptr, nullptr, 0, nullptr);
        object_->tile_edge = 128;
        object_->count = 6;
        object_->width = 200;
        object_->height = 200;
    }
    // The image object showing the 200 x 200 pixels from column 100 on, rebuilt.
    GraphicObjectState& ShowPartFromColumn100() {
        MakeImageObject();
        GraphicObjectState& s = object_->live;
        s.source_x = 100;
        s.source_rect = RECT{0, 0, 200, 200};
        Rebuild();
        return s;
    }
    // As the drawing does: the untransformed quads copied over the transformed ones first.
    void Rebuild() {
        GraphicObjectState& s = object_->live;
        std::copy_n(&s.quads[0][0], kObjectQuads * 8, &s.transformed_quads[0][0]);
        if (object_->draw_kind == kDrawImageTiles) BuildTileQuads(object_.get());
        if (object_->draw_kind == kDrawVertexList) BuildVertexList(object_.get());
        if (object_->draw_kind == kDrawColourQuads) BuildColorQuads(object_.get());
    }
    void TearDown() override { ReleaseImage(object_->image); }
    testsupport::ImageStoreFolder folder_;
    std::unique_ptr<GraphicObject> object_;
};

TEST_F(D3DGeometry, TilesAreCutToTheSourceRectangle) {
    GraphicObjectState& s = ShowPartFromColumn100();
    EXPECT_EQ(object_->dirty, 0u);
    EXPECT_EQ(s.visible, 1u);
    struct Tile {
        float x0, x1, y0, y1, u0, u1, v0, v1;
    } want[6] = {
        {0, 28, 0, 128, 100 / 128.0f, 1, 0, 1},
        {28, 156, 0, 128, 0, 1, 0, 1},
        {156, 200, 0, 128, 0, 44 / 128.0f, 0, 1},
        {0, 28, 128, 200, 100 / 128.0f, 1, 0, 72 / 128.0f},
        {28, 156, 128, 200, 0, 1, 0, 72 / 128.0f},
        {156, 200, 128, 200, 0, 44 / 128.0f, 0, 72 / 128.0f},
    };
    for (int t = 0; t < 6; ++t) {
        const Corners q = Of(s.transformed_quads[t]), uv = Of(s.tex_coords[t]);
        EXPECT_EQ(s.tile_shown[t][0], 1u) << t;
        EXPECT_FLOAT_EQ(q.x[0], want[t].x0) << t;
        EXPECT_FLOAT_EQ(q.x[3], want[t].x1) << t;
        EXPECT_FLOAT_EQ(q.y[0], want[t].y0) << t;
        EXPECT_FLOAT_EQ(q.y[3], want[t].y1) << t;
        EXPECT_FLOAT_EQ(uv.x[2], want[t].u0) << t;
        EXPECT_FLOAT_EQ(uv.x[1], want[t].u1) << t;
        EXPECT_FLOAT_EQ(uv.y[1], want[t].v0) << t;
        EXPECT_FLOAT_EQ(uv.y[2], want[t].v1) << t;
    }

    // A source rectangle that only touches the shown part: nothing is visible, and the rebuild
    // stays due.
    s.source_rect = RECT{200, 0, 300, 200};
    object_->dirty = kDirtySource;
    Rebuild();
    EXPECT_EQ(s.visible, 0u);
    EXPECT_EQ(object_->dirty, kDirtySource);
}

// A script may give a source rectangle out to the ends of the integers; measured from a shown
// part away from the image's corner, it still takes the whole part.
TEST_F(D3DGeometry, SourceRectanglesToTheEndsOfTheIntegersTakeTheShownPart) {
    GraphicObjectState& s = ShowPartFromColumn100();
    float whole[kObjectQuads][8];
    std::copy_n(&s.transformed_quads[0][0], kObjectQuads * 8, &whole[0][0]);
    const RECT huge[] = {
        {0, 0, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {-5, 0, INT32_MAX - 50, 200},
    };
    for (const RECT& r : huge) {
        s.source_rect = r;
        std::memset(s.transformed_quads, 0, sizeof(s.transformed_quads));
        object_->dirty = kDirtyAll;
        Rebuild();
        EXPECT_EQ(s.visible, 1u) << r.left << " " << r.right;
        for (int t = 0; t < 6; ++t) {
            for (int k = 0; k < 8; ++k) {
                EXPECT_FLOAT_EQ(s.transformed_quads[t][k], whole[t][k]) << t << " " << k;
            }
        }
    }
}

TEST_F(D3DGeometry, ZoomAndRotationTurnAboutTheCentre) {
    MakeImageObject();
    GraphicObjectState& s = object_->live;
    s.source_rect = RECT{0, 0, 200, 200};
    struct Case {
        float zoom_x, zoom_y, rx, ry, rz, cx, cy;
        float x, y;  // where the corner (x0, y0) of tile 0 ends, and (x1, y0)
        float x1, y1;
    } cases[] = {
        {200, 50, 0, 0, 0, 100, 100, -100, 50, 156, 50},
        {100, 100, 0, 0, 90, 0, 0, 0, 0, 0, -128},   // (128, 0) turns to (0, -128)
        {100, 100, 0, 0, 270, 0, 0, 0, 0, 0, 128},   // -90 degrees, as the setters store it
        {100, 100, 0, 180, 0, 0, 0, 0, 0, -128, 0},  // mirrored
    };
    for (const Case& c : cases) {
        s.zoom_x = c.zoom_x, s.zoom_y = c.zoom_y;
        s.rotation_x = c.rx, s.rotation_y = c.ry, s.rotation_z = c.rz;
        s.centre_x = c.cx, s.centre_y = c.cy;
        object_->dirty = kDirtyAll;
        Rebuild();
        const Corners q = Of(s.transformed_quads[0]);
        EXPECT_NEAR(q.x[0], c.x, 1e-3) << c.rz << " " << c.ry;
        EXPECT_NEAR(q.y[0], c.y, 1e-3) << c.rz << " " << c.ry;
        EXPECT_NEAR(q.x[1], c.x1, 1e-3) << c.rz << " " << c.ry;
        EXPECT_NEAR(q.y[1], c.y1, 1e-3) << c.rz << " " << c.ry;
    }
}

TEST_F(D3DGeometry, TheMeshDisplacementIsBilinearInItsFourCorners) {
    object_->image = LoadCanvasImage(0, "canvas", 512, 512, 0, nullptr, nullptr, 0, nullptr);
    object_->tile_edge = 256;
    object_->count = 4;
    object_->width = object_->height = 512;
    object_->live.source_rect = RECT{0, 0, 512, 512};
    Rebuild();
    // x: 10 everywhere; y: 0 along the top, 20 along the bottom.
    const int32_t d[8] = {10, 0, 10, 0, 10, 20, 10, 20};
    DisplaceObjectMeshD3D(object_.get(), d);
    for (int t = 0; t < 4; ++t) {
        const Corners q = Of(object_->live.transformed_quads[t]), o = Of(object_->live.quads[t]);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(q.x[k], o.x[k] + 10) << t << " " << k;
            EXPECT_FLOAT_EQ(q.y[k], o.y[k] + 20 * o.y[k] / 512) << t << " " << k;
        }
    }
    EXPECT_EQ(object_->dirty, 0u) << "until the next rebuild";
}

TEST_F(D3DGeometry, VertexListsAndColourQuads) {
    object_->draw_kind = kDrawVertexList;
    object_->tile_edge = 64;
    object_->count = 3;
    float* v = &object_->live.quads[0][0];
    const float points[6] = {0, 0, 64, 0, 32, 64};
    std::copy_n(points, 6, v);
    object_->live.offset_x = 32;
    Rebuild();
    const float* uv = &object_->live.tex_coords[0][0];
    EXPECT_FLOAT_EQ(uv[0], -0.5f);
    EXPECT_FLOAT_EQ(uv[2], 0.5f);
    EXPECT_FLOAT_EQ(uv[5], 1.0f);
    EXPECT_FLOAT_EQ(object_->live.transformed_quads[0][4], 32.0f) << "the third vertex's x";

    // Colour quads are cut to the source rectangle; one outside it stays whole.
    object_->draw_kind = kDrawColourQuads;
    object_->count = 2;
    float* q = object_->live.quads[0];
    const float a[8] = {0, 100, 0, 100, 0, 0, 50, 50}, b[8] = {300, 400, 300, 400, 0, 0, 50, 50};
    std::copy_n(a, 8, q);
    std::copy_n(b, 8, object_->live.quads[1]);
    object_->live.source_rect = RECT{20, 10, 80, 200};
    object_->dirty = kDirtyAll;
    Rebuild();
    const Corners cut = Of(object_->live.transformed_quads[0]);
    EXPECT_FLOAT_EQ(cut.x[0], 20);
    EXPECT_FLOAT_EQ(cut.x[3], 80);
    EXPECT_FLOAT_EQ(cut.y[0], 10);
    EXPECT_FLOAT_EQ(cut.y[3], 50);
    EXPECT_FLOAT_EQ(object_->live.transformed_quads[1][0], 300);
}

}  // namespace
