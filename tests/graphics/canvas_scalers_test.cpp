#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/pixel_scalers.h"
#include "platform/window/capture_presenter.h"

namespace {

using namespace engine;
using Pixels = std::vector<uint32_t>;

// Pixel value = row * 16 + column, so every pixel says where it came from.
Pixels Numbered(int w, int h) {
    Pixels p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint32_t(y * 16 + x);
    return p;
}

TEST(NearestScalers, ShrinkAndEnlargeWorkedExamples) {
    struct Case {
        const char* what;
        bool enlarge;
        int sw, sh, dw, dh;
        Pixels expected;
    };
    const Case cases[] = {
        {"shrink 4x4 to 2x2 takes rows and columns 1 and 3",
         false,
         4,
         4,
         2,
         2,
         {0x11, 0x13, 0x31, 0x33}},
        {"shrink width 3 to 2 takes columns 0 and 2", false, 3, 1, 2, 1, {0x00, 0x02}},
        {"enlarge a, b to width 4", true, 2, 1, 4, 1, {0, 0, 1, 1}},
        {"enlarge a, b to width 3", true, 2, 1, 3, 1, {0, 1, 1}},
        {"enlarge height 2 to 4 repeats each row", true, 1, 2, 1, 4, {0x00, 0x00, 0x10, 0x10}},
        {"lower destination takes the first rows", true, 2, 3, 4, 2, {0, 0, 1, 1, 16, 16, 17, 17}},
    };
    for (const Case& c : cases) {
        Pixels src = Numbered(c.sw, c.sh);
        Pixels dst(size_t(c.dw) * c.dh, 0xDEAD);
        if (c.enlarge) {
            EnlargePixelsNearest(src.data(), c.sw, c.sh, c.sw * 4, dst.data(), c.dw, c.dh,
                                 c.dw * 4);
        } else {
            ShrinkPixelsNearest(src.data(), c.sw, c.sh, c.sw * 4, dst.data(), c.dw, c.dh, c.dw * 4);
        }
        EXPECT_EQ(dst, c.expected) << c.what;
    }
}

TEST(NearestScalers, EmptyNegativeAndWrongWaySizesWriteNothing) {
    Pixels src = Numbered(4, 4);
    Pixels dst(4, 0xDEAD);
    const int sizes[][2] = {{0, 2}, {2, 0}, {-3, 2}, {2, -1}};
    for (auto& s : sizes) {
        EnlargePixelsNearest(src.data(), 4, 4, 16, dst.data(), s[0], s[1], 8);
        ShrinkPixelsNearest(src.data(), 4, 4, 16, dst.data(), s[0], s[1], 8);
        ResamplePixelsFiltered(src.data(), 4, 4, 16, dst.data(), s[0], s[1], 8);
        EnlargePixelsNearest(src.data(), s[0], s[1], 16, dst.data(), 2, 2, 8);
    }
    // A "reduction" to a larger size is refused rather than read outside the source.
    ShrinkPixelsNearest(src.data(), 1, 1, 4, dst.data(), 2, 2, 8);
    EXPECT_EQ(dst, Pixels(4, 0xDEAD));
}

TEST(NearestScalers, EnlargementStaysInsideTheDestinationForManyRatios) {
    // Inexact ratios may leave the last column or row unwritten, but never write past it.
    for (int sw = 1; sw <= 9; ++sw) {
        for (int dw = sw; dw <= 40; dw += 3) {
            Pixels src = Numbered(sw, sw);
            Pixels dst(size_t(dw) * dw + 1, 0xDEAD);
            EnlargePixelsNearest(src.data(), sw, sw, sw * 4, dst.data(), dw, dw, dw * 4);
            EXPECT_EQ(dst.back(), 0xDEADu) << sw << " to " << dw;
        }
    }
}

// The part copy of a zoom against the whole copy, for sizes that grow, shrink, grow on one axis
// and shrink on the other, grow to less than the source, and leave edges unwritten.
TEST(NearestScalers, APartOfAZoomEqualsThatPartOfTheWholeCopy) {
    std::mt19937 random(3155);
    for (int round = 0; round < 400; ++round) {
        const int sw = 1 + int(random() % 12), sh = 1 + int(random() % 12);
        const bool grow_x = random() % 2, grow_y = random() % 2;
        auto size = [&](int source, bool grow) {
            return grow ? 1 + int(random() % (source * 9)) : 1 + int(random() % source);
        };
        const int w = size(sw, grow_x), h = size(sh, grow_y);
        Pixels src = Numbered(sw, sh);
        for (uint32_t& p : src) ++p;  // no source pixel looks unwritten
        Pixels whole(size_t(w) * h, 0);
        ScalePixelsNearest(src.data(), sw, sh, sw * 4, whole.data(), w, h, w * 4, grow_x, grow_y);
        const int left = int(random() % w), top = int(random() % h);
        const RECT part{left, top, left + 1 + int(random() % (w - left)),
                        top + 1 + int(random() % (h - top))};
        const int pw = part.right - part.left, ph = part.bottom - part.top;
        Pixels copy(size_t(pw) * ph, 0xDEAD);
        ScalePixelsNearestPart(src.data(), sw, sh, sw * 4, w, h, part, copy.data(), pw * 4, grow_x,
                               grow_y);
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                ASSERT_EQ(copy[size_t(y) * pw + x], whole[size_t(top + y) * w + left + x])
                    << sw << "x" << sh << " to " << w << "x" << h << " at " << left + x << ","
                    << top + y;
            }
        }
    }
}

uint32_t Bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(FilteredResample, ThumbnailAveragesEightByEightSquares) {
    const int w = 800, h = 600;
    Pixels src(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t block = uint32_t((y / 8) * 100 + x / 8);
            src[size_t(y) * w + x] = Bgra((x % 8) * 16, (y % 8) * 16, block % 251, x % 7);
        }
    }
    Pixels dst(100 * 75, 0);
    ResamplePixelsFiltered(src.data(), w, h, w * 4, dst.data(), 100, 75, 400);
    for (int by = 0; by < 75; ++by) {
        for (int bx = 0; bx < 100; ++bx) {
            uint32_t block = uint32_t(by * 100 + bx);
            ASSERT_EQ(dst[size_t(by) * 100 + bx], Bgra(56, 56, block % 251, 255))
                << bx << "," << by;
        }
    }
}

TEST(FilteredResample, PartialCoverageAndLinearEnlargement) {
    // 800 to 300: destination pixel 1 weights source pixels 2..5 by 1/3, 1, 1, 1/3 over 8/3.
    Pixels row(800, Bgra(0, 0, 0, 255));
    row[2] = Bgra(30, 0, 0, 0);
    row[3] = Bgra(61, 0, 0, 0);
    row[4] = Bgra(90, 0, 0, 0);
    row[5] = Bgra(120, 0, 0, 0);
    Pixels dst(300);
    ResamplePixelsFiltered(row.data(), 800, 1, 3200, dst.data(), 300, 1, 1200);
    EXPECT_EQ(dst[1], Bgra(75, 0, 0, 255));  // 201 x 3 / 8 = 75.375

    // p0, p1 to width 4: p0, their mean, p1, p1 (a reduced axis then forces alpha 255).
    Pixels two = {Bgra(10, 20, 30, 40), Bgra(20, 40, 60, 80)};
    Pixels four(4);
    ResamplePixelsFiltered(two.data(), 2, 1, 8, four.data(), 4, 1, 16);
    EXPECT_EQ(four, (Pixels{Bgra(10, 20, 30, 255), Bgra(15, 30, 45, 255), Bgra(20, 40, 60, 255),
                            Bgra(20, 40, 60, 255)}));
    // Enlarging both axes keeps all four bytes interpolated.
    Pixels tall(2 * 4);
    Pixels column = {Bgra(10, 20, 30, 40), Bgra(20, 40, 60, 80)};
    ResamplePixelsFiltered(column.data(), 1, 2, 4, tall.data(), 2, 4, 8);
    EXPECT_EQ(tall[0], Bgra(10, 20, 30, 40));
    EXPECT_EQ(tall[3], Bgra(15, 30, 45, 60));
}

TEST(Canvas, MemoryCanvasAndCopies) {
    DibCanvas* c = CreateMemoryCanvas(10, 20, 64, 32);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x, 10);
    EXPECT_EQ(c->y, 20);
    EXPECT_EQ(c->clip_left, 0);
    EXPECT_EQ(c->clip_top, 0);
    EXPECT_EQ(c->clip_right, 64);
    EXPECT_EQ(c->clip_bottom, 32);
    EXPECT_EQ(Pixels(c->pixels, c->pixels + 64 * 32), Pixels(64 * 32, 0));
    DestroyCanvas(c);
    DestroyCanvas(nullptr);
    EXPECT_EQ(CreateMemoryCanvas(0, 0, 0, 5), nullptr);
    EXPECT_EQ(CreateMemoryCanvas(0, 0, -4, 5), nullptr);

    DibCanvas* a = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    DibCanvas* b = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    DibCanvas* small = CreateMemoryCanvas(0, 0, 8, 8);
    a->pixels[kScreenWidth * kScreenHeight - 1] = 7;
    CopyScreenCanvas(b, a);
    EXPECT_EQ(b->pixels[kScreenWidth * kScreenHeight - 1], 7u);
    CopyScreenCanvas(small, a);  // too small: nothing
    CopyScreenCanvas(a, small);
    EXPECT_EQ(small->pixels[63], 0u);
    ClearCanvas(a);
    EXPECT_EQ(a->pixels[kScreenWidth * kScreenHeight - 1], 0u);
    DestroyCanvas(a);
    DestroyCanvas(b);
    DestroyCanvas(small);
}

TEST(Canvas, RectangleCopiesBetweenCanvases) {
    DibCanvas* src = CreateMemoryCanvas(0, 0, 4, 3);
    DibCanvas* dst = CreateMemoryCanvas(0, 0, 4, 3);
    DibCanvas* wide = CreateMemoryCanvas(0, 0, 6, 2);
    for (int i = 0; i < 12; ++i) src->pixels[i] = uint32_t(i + 1);
    CopyCanvasRect(dst, src, RECT{1, 1, 3, 3});
    EXPECT_EQ(Pixels(dst->pixels, dst->pixels + 12),
              (Pixels{0, 0, 0, 0, 0, 6, 7, 0, 0, 10, 11, 0}));
    // To another place of a wider canvas: rows follow each canvas's own width, and what
    // does not fit is cut off.
    CopyCanvasRectTo(wide, src, RECT{0, 0, 4, 3}, 3, 1);
    EXPECT_EQ(Pixels(wide->pixels, wide->pixels + 12),
              (Pixels{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
    // Parts of the rectangle outside the source, or landing left of the destination, are cut.
    CopyCanvasRectTo(wide, src, RECT{-2, 0, 2, 1}, 1, 0);
    EXPECT_EQ(Pixels(wide->pixels, wide->pixels + 6), (Pixels{0, 0, 0, 1, 2, 0}));
    CopyCanvasRectTo(wide, src, RECT{0, 0, 2, 1}, -1, 0);
    EXPECT_EQ(wide->pixels[0], 2u);
    DestroyCanvas(src);
    DestroyCanvas(dst);
    DestroyCanvas(wide);
}

TEST(Canvas, BlendAndCopyIntoCanvasClip) {
    DibCanvas* c = CreateMemoryCanvas(0, 0, 4, 3);
    for (int i = 0; i < 12; ++i) c->pixels[i] = Bgra(100, 100, 100, 9);
    // A 2 x 2 block at (-1, 2): only its top-right pixel lands, at (0, 2).
    Pixels block = {Bgra(0, 0, 0, 255), Bgra(255, 0, 51, 51), Bgra(1, 1, 1, 255),
                    Bgra(1, 1, 1, 255)};
    EXPECT_EQ(BlendPixelsIntoCanvas(c, block.data(), -1, 2, 2, 2, 0), 1);
    // Blue (255 x 51 + 100 x 204) / 255 = 131, green 100 x 204 / 255 = 80, red 90; alpha 0.
    EXPECT_EQ(c->pixels[8], Bgra(131, 80, 90, 0));
    EXPECT_EQ(c->pixels[9], Bgra(100, 100, 100, 9));
    EXPECT_EQ(BlendPixelsIntoCanvas(nullptr, block.data(), 0, 0, 2, 2, 0), 0);

    // Copy the 2 x 2 block at (1, 1) of a 3 x 3 source to (1, 0): the rest of the copied
    // rows to the right and everything below from column 1 on become 0.
    Pixels src = Numbered(3, 3);
    for (int i = 0; i < 12; ++i) c->pixels[i] = 0xAA;
    EXPECT_EQ(CopyPixelsIntoCanvas(c, src.data(), 1, 0, 2, 2, 1, 1, 3, 3), 1);
    EXPECT_EQ(Pixels(c->pixels, c->pixels + 12),
              (Pixels{0xAA, 0x11, 0x12, 0, 0xAA, 0x21, 0x22, 0, 0xAA, 0, 0, 0}));
    // A block hanging off the source is clipped to the source.
    EXPECT_EQ(CopyPixelsIntoCanvas(c, src.data(), 0, 0, 9, 9, 2, 2, 3, 3), 1);
    EXPECT_EQ(c->pixels[0], 0x22u);
    DestroyCanvas(c);
}

}  // namespace

namespace {

TEST(WindowCanvas, IsTheClearedScreenBehindThePresenterAndNeedsOne) {
    EXPECT_EQ(engine::CreateWindowCanvas(nullptr), nullptr);

    platform::CapturePresenter presenter;
    engine::DibCanvas* canvas = engine::CreateWindowCanvas(&presenter);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->bitmap, &presenter);
    EXPECT_EQ(canvas->dc, nullptr);
    EXPECT_EQ(std::vector<int32_t>({canvas->x, canvas->y, canvas->width, canvas->height,
                                    canvas->clip_left, canvas->clip_top, canvas->clip_right,
                                    canvas->clip_bottom}),
              std::vector<int32_t>({0, 0, 800, 600, 0, 0, 800, 600}));
    const std::vector<uint32_t> screen(canvas->pixels, canvas->pixels + 800 * 600);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0u), 800 * 600);
    engine::DestroyCanvas(canvas);  // the sanitizer's leak check sees the pixels go
}

}  // namespace
