/*
 * Tests the EP image decoder at three levels: the compressed stream alone through DecompressEP,
 * header parsing through ParseEPHeader, and whole files through DecodeEPImage, DecodeEPMask,
 * GetEPBitmapInfo and ConvertEPToBMP. Files come from the test-support writer, either from raw
 * planes that it compresses or wrapped around a hand-made stream, so expected bytes can be worked
 * out by hand. The stream tests check that each token yields its bytes and that broken streams
 * stop inside the output. The file tests check header error codes, round trips for the four pixel
 * types in both kinds, mask decoding and BMP conversion.
 */
#include "graphics/ep_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/ep_writer.h"

namespace {

using engine::DecodeEPImage;
using engine::DecodeEPMask;
using engine::DecompressEP;
using engine::EpImageInfo;
using engine::ParseEPHeader;
using testsupport::EpFile;
using testsupport::EpStream;
using Bytes = std::vector<uint8_t>;

// The output is width times rows bytes prefilled with 0xEE, so any byte the decoder left unwritten
// would show as 0xEE rather than as the zeros the cases expect. A return of 0 is required even for
// malformed streams.
Bytes Decompress(const Bytes& stream, uint32_t width, uint32_t rows) {
    Bytes out(size_t(width) * rows, 0xEE);
    EXPECT_EQ(DecompressEP(stream.data(), stream.size(), out.data(), width, rows), 0);
    return out;
}

// Bytes counting up from first and wrapping past 255; used as literal data and as planes whose
// values show their positions.
Bytes Iota(size_t count, uint8_t first = 0) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i) out[i] = uint8_t(first + i);
    return out;
}

TEST(EpStream, TokensProduceTheirBytes) {
    struct Case {
        const char* what;
        Bytes stream;
        uint32_t width;
        Bytes expected;
    };
    // The literal cases build a count byte followed by that many of these values 1..15.
    Bytes fifteen = Iota(15, 1);
    Bytes literal15 = {0x0F};
    literal15.insert(literal15.end(), fifteen.begin(), fifteen.end());
    Bytes literal8 = {0x08};
    literal8.insert(literal8.end(), fifteen.begin(), fifteen.begin() + 8);
    // One literal byte plus 261 repeats is 262 bytes, which is also the row width, so the run
    // exactly fills the output.
    Bytes run261(262, 7);
    const Case cases[] = {
        {"0x00 consumes one byte and produces nothing", {0x00, 0x01, 9}, 1, {9}},
        {"0x18 0x00 is a long reference of length 0", {0x01, 5, 0x18, 0x00, 0x01, 6}, 2, {5, 6}},
        {"0x08 copies 8 literal bytes", literal8, 8, Bytes(fifteen.begin(), fifteen.begin() + 8)},
        {"0x0F copies 15 literal bytes", literal15, 15, fifteen},
        {"0x19 0x05 repeats the last byte 261 times", {0x01, 7, 0x19, 0x05}, 262, run261},
        {"short reference repeats a pattern", {0x02, 1, 2, 0x45}, 7, {1, 2, 1, 2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decompress(c.stream, c.width, 1), c.expected) << c.what;
    }
}

TEST(EpStream, EveryDistanceFollowsTheWidth) {
    // Width 10: bytes 0..39 as literals, then one reference of length 1 per nibble: the byte
    // produced is 40 - distance.
    const int w = 10;
    // Distance for each nibble in terms of the row width; the loop skips nibble 0. For nibble 3
    // the distance is w + 1 = 11, so out[40] must be 40 - 11 = 29.
    const int distances[16] = {0,         1,     w,         w + 1,     2,         w - 1, 2 * w, 3,
                               2 * w + 2, w + 2, 2 * w + 1, 2 * w - 1, 2 * w - 2, w - 2, 3 * w, 4};
    for (int nibble = 1; nibble < 16; ++nibble) {
        EpStream stream;
        stream.Literal(Iota(40)).Reference(nibble, 1);
        // 41 / 10 + 1 gives 5 rows, 50 bytes, room for the 40 literals and the one referenced
        // byte.
        Bytes out = Decompress(stream.Bytes(), w, 41 / w + 1);
        EXPECT_EQ(out[40], 40 - distances[nibble]) << "nibble " << nibble;
    }
}

TEST(EpStream, MalformedStreamsStopInsideTheirBuffers) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes expected;  // width 4, one row
    };
    const Case cases[] = {
        {"stream ends inside a literal run", {0x05, 1, 2}, {1, 2, 0, 0}},
        {"stream ends before a long length byte", {0x01, 3, 0x18}, {3, 0, 0, 0}},
        {"reference before the start reads zeros", {0x01, 9, 0xE3}, {9, 0, 0, 0}},
        {"literal run longer than the output", {0x06, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
        {"reference longer than the output", {0x01, 8, 0x1F, 0xFF}, {8, 8, 8, 8}},
        {"empty stream", {}, {0, 0, 0, 0}},
    };
    // Every case decodes into exactly four bytes: bytes the stream never reaches must come out
    // zero, and literal or reference runs longer than the output are cut at its end.
    for (const Case& c : cases) {
        EXPECT_EQ(Decompress(c.stream, 4, 1), c.expected) << c.what;
    }
}

TEST(EpImage, WorkedExampleCrossesFromOnePlaneIntoTheNext) {
    EpFile file;
    file.pixel_type = testsupport::kEpRgb;
    file.width = 2;
    file.height = 2;
    // The stream gives 12 plane bytes for 2 x 2 RGB: literals 1, 2, 3, 4, then a reference whose
    // output runs on past the first plane into the second and third, giving 3, 3, 4, 4 and 3, 4,
    // 4, 4.
    Bytes bytes = testsupport::WriteEpWithStream(file, {0x04, 1, 2, 3, 4, 0x26, 0x12});
    Bytes pixels(16);
    ASSERT_EQ(DecodeEPImage(bytes.data(), bytes.size(), pixels.data()), 0);
    // Pixel i takes byte i of planes 0, 1 and 2 as its first three bytes and alpha 255 for RGB;
    // pixel 1, for example, is 2, 4, 4, 255.
    EXPECT_EQ(pixels, (Bytes{1, 3, 3, 255, 2, 4, 4, 255, 3, 3, 4, 255, 4, 4, 4, 255}));
}

TEST(EpImage, HeaderCodes) {
    EpFile base;
    base.pixel_type = testsupport::kEpRgb;
    base.width = 3;
    base.height = 2;
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
    };
    // Copies the valid base, applies one change and writes it with an empty stream, so each case
    // differs from the valid file in a single field.
    auto with = [&](auto change) {
        EpFile f = base;
        change(f);
        return testsupport::WriteEpWithStream(f, {});
    };
    Bytes bmp = with([](EpFile&) {});
    // Overwriting the first two bytes of a valid file with BM must make it count as not EP.
    bmp[0] = 'B';
    bmp[1] = 'M';
    const Case cases[] = {
        {"valid", with([](EpFile&) {}), 0},
        {"BM at the start", bmp, engine::kEpNotEp},
        {"too short for the magic", {'E'}, engine::kEpNotEp},
        {"version 2", with([](EpFile& f) { f.version = 2; }), engine::kEpBadVersion},
        {"kind 3", with([](EpFile& f) { f.kind = 3; }), engine::kEpBadKind},
        {"pixel type 3", with([](EpFile& f) { f.pixel_type = 3; }), engine::kEpBadKind},
        {"pixel type 5", with([](EpFile& f) { f.pixel_type = 5; }), engine::kEpBadKind},
        {"header cut short", Bytes{'E', 'P', 1, 1, 1, 0, 0, 0, 3, 0}, engine::kEpBadLayout},
        {"width 0", with([](EpFile& f) { f.width = 0; }), engine::kEpBadLayout},
        {"huge height", with([](EpFile& f) { f.height = 0x80000000u; }), engine::kEpBadLayout},
    };
    for (const Case& c : cases) {
        EpImageInfo info{};
        EXPECT_EQ(ParseEPHeader(c.bytes.data(), c.bytes.size(), &info), c.code) << c.what;
    }
}

TEST(EpImage, HeaderFieldsOfEachKind) {
    EpFile indexed;
    indexed.pixel_type = testsupport::kEpIndexedAlpha;
    indexed.width = 5;
    indexed.height = 4;
    // Zero colours used on an indexed image is reported as 256, while colours_important passes
    // through unchanged.
    indexed.colours_used = 0;
    indexed.colours_important = 16;
    Bytes bytes = testsupport::WriteEpWithStream(indexed, {});
    EpImageInfo info{};
    ASSERT_EQ(ParseEPHeader(bytes.data(), bytes.size(), &info), 0);
    EXPECT_EQ(info.flags, engine::kEpAlphaPlane);
    EXPECT_EQ(info.bits_per_pixel, 8u);
    EXPECT_EQ(info.colours_used, 256u);
    EXPECT_EQ(info.colours_important, 16u);

    EpFile diff;
    diff.kind = 2;
    diff.pixel_type = testsupport::kEpRgba;
    diff.width = 10;
    diff.height = 11;
    diff.x = 20;
    diff.y = 30;
    diff.base_name = "base.epa";
    // Colour counts given for a 32-bit image are reported as zero.
    diff.colours_used = 7;
    bytes = testsupport::WriteEpWithStream(diff, {});
    info = {};
    ASSERT_EQ(ParseEPHeader(bytes.data(), bytes.size(), &info), 0);
    EXPECT_EQ(info.flags, engine::kEpDifference);
    EXPECT_EQ(info.bits_per_pixel, 32u);
    EXPECT_EQ(info.colours_used, 0u);
    EXPECT_EQ(info.colours_important, 0u);
    EXPECT_EQ(info.x, 20u);
    EXPECT_EQ(info.y, 30u);
    EXPECT_STREQ(info.base_name, "base.epa");
}

// A small picture with smooth areas, repeats and noise, so that the encoder uses many of the
// distances as well as literal runs.
Bytes TestPicture(uint32_t w, uint32_t h) {
    Bytes bgra(size_t(w) * h * 4);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            // Linear congruential step, one draw per pixel, so the picture is the same on every
            // run.
            seed = seed * 1103515245u + 12345u;
            // Every third diagonal band of 4 x 3 blocks gets random blue and green, and the rest
            // get smooth ramps, so the encoder meets both literal runs and references.
            bool noisy = (x / 4 + y / 3) % 3 == 0;
            p[0] = uint8_t(noisy ? seed >> 24 : x * 3);
            p[1] = uint8_t(noisy ? seed >> 16 : y * 5);
            p[2] = uint8_t((x + y) / 2);
            // Every fifth column is half transparent, so the alpha plane is not constant.
            p[3] = uint8_t(x % 5 == 0 ? 128 : 255);
        }
    }
    return bgra;
}

TEST(EpImage, RoundTripsThroughTheWriterForEveryPixelType) {
    const uint32_t w = 23, h = 17;
    Bytes bgra = TestPicture(w, h);
    // 256 palette entries of three bytes each.
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 7);
    Bytes indices(size_t(w) * h), alpha(size_t(w) * h);
    for (size_t i = 0; i < indices.size(); ++i) {
        // Indices stay below 40, so only the first 40 palette entries are used.
        indices[i] = bgra[4 * i] % 40;
        alpha[i] = bgra[4 * i + 3];
    }
    for (uint8_t type : {testsupport::kEpIndexed, testsupport::kEpIndexedAlpha, testsupport::kEpRgb,
                         testsupport::kEpRgba}) {
        for (uint8_t kind : {1, 2}) {
            EpFile file;
            file.kind = kind;
            file.base_name = "base.epa";
            file.pixel_type = type;
            file.width = w;
            file.height = h;
            file.palette = palette;
            Bytes expected(bgra.size());
            if (type == testsupport::kEpIndexed || type == testsupport::kEpIndexedAlpha) {
                file.planes = indices;
                if (type == testsupport::kEpIndexedAlpha) {
                    // The indexed-with-alpha layout is the index plane followed by an alpha plane
                    // of the same size.
                    file.planes.insert(file.planes.end(), alpha.begin(), alpha.end());
                }
                for (size_t i = 0; i < indices.size(); ++i) {
                    // The palette triple goes into the first three pixel bytes exactly as stored,
                    // with no reordering.
                    std::memcpy(&expected[4 * i], &palette[3 * indices[i]], 3);
                    expected[4 * i + 3] = type == testsupport::kEpIndexed ? 255 : alpha[i];
                }
            } else {
                // RGB and RGBA planes are split from the BGRA picture, and decoding must give the
                // picture back, with alpha forced to 255 for RGB.
                file.planes = testsupport::PlanesFromPixels(bgra, type);
                expected = bgra;
                if (type == testsupport::kEpRgb) {
                    for (size_t i = 0; i < indices.size(); ++i) expected[4 * i + 3] = 255;
                }
            }
            Bytes bytes = testsupport::WriteEp(file);
            Bytes pixels(bgra.size());
            ASSERT_EQ(DecodeEPImage(bytes.data(), bytes.size(), pixels.data()), 0);
            EXPECT_EQ(pixels, expected) << "type " << int(type) << " kind " << int(kind);
        }
    }
}

TEST(EpImage, MaskDecodesTheIndexPlaneOfEightBitImagesOnly) {
    EpFile file;
    file.pixel_type = testsupport::kEpIndexedAlpha;
    file.kind = 2;
    file.width = 4;
    file.height = 2;
    // Eight index bytes for the 4 x 2 pixels, then eight alpha bytes of 200 that the mask must
    // leave out.
    file.planes = {1, 2, 3, 4, 5, 6, 7, 8, 200, 200, 200, 200, 200, 200, 200, 200};
    Bytes bytes = testsupport::WriteEp(file);
    Bytes mask(8);
    ASSERT_EQ(DecodeEPMask(bytes.data(), bytes.size(), mask.data()), 0);
    EXPECT_EQ(mask, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    file.pixel_type = testsupport::kEpRgba;
    file.planes = Bytes(32, 9);
    bytes = testsupport::WriteEp(file);
    Bytes untouched(8, 0);
    // A 32-bit image has no index plane, so mask decoding fails with kEpNoMemory and must not
    // write the output.
    EXPECT_EQ(DecodeEPMask(bytes.data(), bytes.size(), untouched.data()), engine::kEpNoMemory);
    EXPECT_EQ(untouched, Bytes(8, 0));
}

TEST(EpImage, CorruptFilesFailOrStopWithoutWritingOutside) {
    EpFile file;
    file.pixel_type = testsupport::kEpIndexed;
    file.width = 6;
    file.height = 5;
    file.planes = Iota(30);
    Bytes good = testsupport::WriteEp(file);

    // Cut at every length: inside the header and palette the decoder refuses; inside the
    // stream it stops with zeros. The output is sized exactly, so ASan sees any overrun.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Bytes bytes(good.begin(), good.begin() + cut);
        // Sized exactly for 6 x 5 pixels of four bytes.
        Bytes pixels(30 * 4);
        int result = DecodeEPImage(bytes.data(), bytes.size(), pixels.data());
        if (cut < 784) {
            EXPECT_NE(result, 0) << cut;
        } else {
            EXPECT_EQ(result, 0) << cut;
        }
    }
}

TEST(EpImage, BitmapInfoAndBmpConversion) {
    EpFile file;
    file.pixel_type = testsupport::kEpRgb;
    file.width = 3;
    file.height = 2;
    file.planes = Iota(18, 1);  // blue 1..6, green 7..12, red 13..18
    Bytes ep = testsupport::WriteEp(file);
    // 54 header bytes plus 24 pixel bytes: each row of three 3-byte pixels is 9 bytes padded to
    // 12, times two rows, so 78 is also the file size in the header.
    Bytes bmp(54 + 24);
    // A buffer one byte short of the whole BMP is refused with kEpBadLayout.
    ASSERT_EQ(engine::ConvertEPToBMP(ep.data(), ep.size(), bmp.data(), bmp.size() - 1),
              engine::kEpBadLayout);
    ASSERT_EQ(engine::ConvertEPToBMP(ep.data(), ep.size(), bmp.data(), bmp.size()), 0);
    // BMP file and info headers: signature, file size 78, pixel offset 54, info size 40, width 3,
    // height 2, one plane, 24 bits, no compression, image size 24.
    const Bytes header = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0,  0, 0, 3,
                          0,   0,   0,  2, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  24, 0, 0, 0};
    EXPECT_EQ(Bytes(bmp.begin(), bmp.begin() + header.size()), header);
    // Bottom row first: pixels 3, 4, 5 of the planes, then three fill bytes.
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 66),
              (Bytes{4, 10, 16, 5, 11, 17, 6, 12, 18, 0, 0, 0}));

    file.pixel_type = testsupport::kEpIndexed;
    file.colours_used = 2;
    file.palette = {10, 20, 30, 40, 50, 60};
    file.planes = Iota(6);
    ep = testsupport::WriteEp(file);
    // A 40-byte info header plus room for 256 four-byte palette entries.
    Bytes info(40 + 1024);
    ASSERT_EQ(engine::GetEPBitmapInfo(ep.data(), ep.size(), info.data()), 0);
    // Offset 14 of the info header is the bit count, 20 the image size (rows of 3 index bytes
    // padded to 4, times two) and 32 the colours used.
    EXPECT_EQ(info[14], 8);
    EXPECT_EQ(info[20], 8);  // image size: 2 rows of 4 bytes
    EXPECT_EQ(info[32], 2);
    // Each palette triple is copied in stored order and followed by a zero byte.
    EXPECT_EQ(Bytes(info.begin() + 40, info.begin() + 48), (Bytes{10, 20, 30, 0, 40, 50, 60, 0}));
    // An indexed file is refused for BMP conversion with kEpBadKind.
    EXPECT_EQ(engine::ConvertEPToBMP(ep.data(), ep.size(), bmp.data(), bmp.size()),
              engine::kEpBadKind);
}

}  // namespace
