/*
 * Tests the decoder that turns BMP, TGA, EP and thumbnail files into top-down B, G, R, A pixels,
 * and the mask decoder that returns one byte per pixel. The support writers build synthetic files.
 * Two helpers pass them to DecodeImageFile or DecodeMaskFile, copy the returned buffer and free
 * it. The cases cover the depths each decoder accepts, an EP header that is refused and falls
 * through to TGA, and cut or malformed headers that must give nothing. A fixture compares against
 * files written by ImageMagick when convert is installed.
 */
#include "graphics/image_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/ep_writer.h"
#include "support/temp_folders.h"
#include "support/tga_writer.h"
#include "support/thum_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using engine::DecodeImageFile;
using engine::DecodeMaskFile;

// Width and height start at -1 and bpp at 0, so a field the decoder never writes shows up in a
// failed expectation.
struct Decoded {
    bool ok = false;
    int32_t width = -1, height = -1;
    uint32_t bpp = 0;
    Bytes pixels;  // B, G, R, A
};

// Copies width × height × 4 bytes out of the returned buffer and then releases it with std::free,
// so the decoder's buffer must be one that free accepts. A null return leaves ok false.
Decoded Decode(const Bytes& file) {
    Decoded d;
    uint32_t* p = DecodeImageFile(file.data(), file.size(), &d.width, &d.height, &d.bpp);
    if (p) {
        d.ok = true;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
        d.pixels.assign(bytes, bytes + size_t(d.width) * d.height * 4);
        std::free(p);
    }
    return d;
}

// Works like Decode, but a mask holds one byte per pixel, so only width × height bytes are copied.
Decoded DecodeMask(const Bytes& file) {
    Decoded d;
    uint8_t* p = DecodeMaskFile(file.data(), file.size(), &d.width, &d.height, &d.bpp);
    if (p) {
        d.ok = true;
        d.pixels.assign(p, p + size_t(d.width) * d.height);
        std::free(p);
    }
    return d;
}

// Gives first, first + 7, first + 14 and so on, wrapping at 256. For example, Sequence(3, 1) gives
// 1, 8, 15. Neighbouring bytes differ, so a swapped channel or row changes the result.
Bytes Sequence(size_t count, uint8_t first) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i) out[i] = uint8_t(first + 7 * i);
    return out;
}

// 24-bit pixels (B, G, R) widened to 32 bits with alpha 255.
Bytes Opaque(const Bytes& bgr) {
    Bytes out;
    for (size_t i = 0; i < bgr.size(); i += 3) {
        out.insert(out.end(), {bgr[i], bgr[i + 1], bgr[i + 2], 255});
    }
    return out;
}

// Every format must come out top-down at 3 × 2 with the same pixels, and 24-bit inputs gain alpha
// 255.
TEST(ImageDecode, FormatsDecodeToTopDownPixels) {
    const Bytes bgr = Sequence(3 * 2 * 3, 1);
    const Bytes bgra = Sequence(3 * 2 * 4, 2);
    Bytes thum = testsupport::WriteThum(3, 2, bgra);
    // A thumbnail with bytes 2 and 3 overwritten must still decode, so only the first two bytes of
    // its signature may be checked.
    Bytes th_other = thum;
    th_other[2] = 'X';
    th_other[3] = '!';
    struct Case {
        const char* what;
        Bytes file;
        uint32_t bpp;
        Bytes expected;
    };
    const Case cases[] = {
        {"24-bit BMP with 12-byte rows", testsupport::WriteBmp(3, 2, 24, bgr), 24, Opaque(bgr)},
        {"24-bit TGA with 12-byte rows", testsupport::WriteTga(3, 2, 24, bgr), 24, Opaque(bgr)},
        {"32-bit BMP keeps alpha", testsupport::WriteBmp(3, 2, 32, bgra), 32, bgra},
        {"32-bit TGA keeps alpha", testsupport::WriteTga(3, 2, 32, bgra), 32, bgra},
        {"thumbnail top-down", thum, 32, bgra},
        {"TH and anything after it", th_other, 32, bgra},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(c.file);
        ASSERT_TRUE(d.ok) << c.what;
        EXPECT_EQ(d.width, 3) << c.what;
        EXPECT_EQ(d.height, 2) << c.what;
        EXPECT_EQ(d.bpp, c.bpp) << c.what;
        EXPECT_EQ(d.pixels, c.expected) << c.what;
    }
    // The BMP is 54 header bytes plus 2 rows of 3 × 3 = 9 pixel bytes, each padded to 12, so 54 +
    // 24 = 78.
    EXPECT_EQ(testsupport::WriteBmp(3, 2, 24, bgr).size(), 54u + 24u);
}

TEST(ImageDecode, EightBitFilesAreMasksOnly) {
    // Width 5 gives 8-bit BMP rows of 5 bytes padded to 8, so the mask decoder must drop that
    // padding for the result to equal indices.
    const Bytes indices = Sequence(5 * 3, 3);
    struct Case {
        const char* what;
        Bytes file;
        bool image, mask;
    };
    const Case cases[] = {
        {"8-bit BMP", testsupport::WriteBmp(5, 3, 8, indices), false, true},
        {"8-bit TGA", testsupport::WriteTga(5, 3, 8, indices), false, true},
        {"16-bit BMP", testsupport::WriteBmp(5, 3, 16, Sequence(5 * 3 * 2, 1)), false, false},
        {"24-bit BMP", testsupport::WriteBmp(5, 3, 24, Sequence(5 * 3 * 3, 1)), true, false},
    };
    for (const Case& c : cases) {
        // Each decoder is expected to accept only the depths marked in image and mask.
        EXPECT_EQ(Decode(c.file).ok, c.image) << c.what;
        Decoded m = DecodeMask(c.file);
        EXPECT_EQ(m.ok, c.mask) << c.what;
        if (c.mask) {
            EXPECT_EQ(m.pixels, indices) << c.what;
            EXPECT_EQ(m.bpp, 8u);
        }
    }
}

TEST(ImageDecode, EpMasksAndEpImagesOfOtherDepths) {
    testsupport::EpFile file;
    file.pixel_type = testsupport::kEpIndexed;
    file.width = 4;
    file.height = 2;
    // The planes of an indexed EP come back unchanged as the mask bytes.
    file.planes = {9, 8, 7, 6, 5, 4, 3, 2};
    Decoded m = DecodeMask(testsupport::WriteEp(file));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.pixels, file.planes);

    file.pixel_type = testsupport::kEpRgba;
    // An RGBA EP still decodes as a mask at 32 bpp, but its 4 × 2 = 8 mask bytes are all zero.
    file.planes = Bytes(32, 77);
    m = DecodeMask(testsupport::WriteEp(file));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.bpp, 32u);
    EXPECT_EQ(m.pixels, Bytes(8, 0));
}

TEST(ImageDecode, RefusedEpHeaderFallsThroughToTheOtherFormats) {
    // "EP" with version 2, shaped as a 1 x 1 24-bit TGA.
    Bytes file(18 + 4, 0);
    file[0] = 'E';
    file[1] = 'P';
    // Byte 2 serves both as the EP version and as the TGA image type. Bytes 12, 14 and 16 are the
    // TGA width, height and depth fields, and the single pixel follows the 18-byte header.
    file[2] = 2;
    file[12] = 1;
    file[14] = 1;
    file[16] = 24;
    file[18] = 10;
    file[19] = 20;
    file[20] = 30;
    Decoded d = Decode(file);
    ASSERT_TRUE(d.ok);
    // The B, G, R bytes 10, 20, 30 gain alpha 255.
    EXPECT_EQ(d.pixels, (Bytes{10, 20, 30, 255}));
}

TEST(ImageDecode, ThumbnailOfTheSaveSize) {
    Bytes bgra(100 * 75 * 4);
    // Every fourth byte is alpha 255, and the others carry the low bits of their index.
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = (i % 4 == 3) ? 255 : uint8_t(i);
    Bytes file = testsupport::WriteThum(100, 75, bgra);
    // Pins the size of a written 100 × 75 thumbnail.
    EXPECT_EQ(file.size(), 60016u);
    Decoded d = Decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 100);
    EXPECT_EQ(d.height, 75);
    EXPECT_EQ(d.pixels, bgra);
}

// Overwrites the four bytes at offset at with v in little-endian order. The BMP cases use it on
// the data offset (10), width (18) and height (22) fields.
Bytes WithU32(Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
}

TEST(ImageDecode, CorruptFilesGiveNoImage) {
    const Bytes bmp = testsupport::WriteBmp(3, 2, 24, Sequence(18, 1));
    const Bytes tga = testsupport::WriteTga(3, 2, 32, Sequence(24, 1));
    const Bytes thum = testsupport::WriteThum(3, 2, Sequence(24, 1));
    testsupport::EpFile ep;
    ep.pixel_type = testsupport::kEpIndexed;
    ep.width = 2;
    ep.height = 2;
    ep.planes = {1, 2, 3, 4};
    const Bytes ep_bytes = testsupport::WriteEp(ep);
    struct Case {
        const char* what;
        Bytes file;
    };
    // A width of 0x40000000 pixels at 4 bytes each is 2^32, past any 32-bit size. The thumbnail
    // case keeps 16 + 23 bytes, one short of a 16-byte header plus 3 × 2 × 4 = 24 pixel bytes.
    const Case cases[] = {
        {"empty", {}},
        {"BMP cut inside the header", Bytes(bmp.begin(), bmp.begin() + 20)},
        {"BMP cut inside the pixels", Bytes(bmp.begin(), bmp.end() - 1)},
        {"BMP data offset past the end", WithU32(bmp, 10, 0xFFFFFF00u)},
        {"BMP negative height", WithU32(bmp, 22, uint32_t(-2))},
        {"BMP zero width", WithU32(bmp, 18, 0)},
        {"BMP huge width", WithU32(bmp, 18, 0x40000000u)},
        {"TGA shorter than its header", Bytes(tga.begin(), tga.begin() + 17)},
        {"TGA cut inside the pixels", Bytes(tga.begin(), tga.end() - 4)},
        {"thumbnail cut inside the pixels", Bytes(thum.begin(), thum.begin() + 16 + 23)},
        {"EP cut inside its palette", Bytes(ep_bytes.begin(), ep_bytes.begin() + 500)},
        {"EP cut inside its header", Bytes(ep_bytes.begin(), ep_bytes.begin() + 10)},
    };
    // Both decoders must refuse every case.
    for (const Case& c : cases) {
        EXPECT_FALSE(Decode(c.file).ok) << c.what;
        EXPECT_FALSE(DecodeMask(c.file).ok) << c.what;
    }
}

// ImageMagick writes a picture as a BMP or TGA file and dumps the pixels it reads back; the
// decoder must see the same pixels.
class ImageMagickFiles : public ::testing::Test {
protected:
    // Skips each test of the fixture when the shell cannot find convert.
    void SetUp() override {
        if (std::system("command -v convert >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        }
    }

    // Runs command through popen and returns everything it writes to stdout. pclose closes the
    // pipe on return, and a failed popen yields no bytes.
    static Bytes Run(const std::string& command) {
        Bytes out;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        if (!pipe) return out;
        uint8_t buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
            out.insert(out.end(), buffer, buffer + n);
        }
        return out;
    }

    // Has convert write a 7 × 5 red-to-blue gradient whose alpha rises across each row, with one
    // half-transparent green point at (3, 2). It decodes that file and compares it with convert's
    // own raw RGBA reading of the same file.
    void ExpectSamePixels(const std::string& options, const std::string& format,
                          const std::string& file_name) {
        std::string path = (folders_.Root() / file_name).string();
        std::string make =
            "convert -size 7x5 gradient:red-blue -alpha set -channel A -fx 'i/w' "
            "+channel -fill 'rgba(0,200,40,0.5)' -draw 'point 3,2' " +
            options + " " + format + ":'" + path + "' 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        // -auto-orient applies the file's own row order (a TGA's origin flag), as the engine
        // lays the rows.
        Bytes rgba = Run("convert '" + path + "' -auto-orient -depth 8 rgba:-");
        // 7 × 5 pixels × 4 bytes = 140.
        ASSERT_EQ(rgba.size(), 7u * 5u * 4u);
        Bytes file = testsupport::ReadHostFile(path);
        Decoded d = Decode(file);
        ASSERT_TRUE(d.ok) << file_name;
        ASSERT_EQ(d.width, 7);
        ASSERT_EQ(d.height, 5);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            std::swap(rgba[i], rgba[i + 2]);  // R, G, B, A to B, G, R, A
        }
        EXPECT_EQ(d.pixels, rgba) << file_name;
    }

    // The temporary folder that the written files go in.
    testsupport::TempFolders folders_;
};

TEST_F(ImageMagickFiles, TwentyFourBitBmp) {
    ExpectSamePixels("-alpha off -type TrueColor", "BMP3", "im24.bmp");
}

TEST_F(ImageMagickFiles, ThirtyTwoBitBmp) {
    ExpectSamePixels("-define bmp:format=bmp4", "BMP", "im32.bmp");
}

TEST_F(ImageMagickFiles, ThirtyTwoBitTga) {
    ExpectSamePixels("-type TrueColorAlpha", "TGA", "im32.tga");
}

}  // namespace
