// Image sizes that a file's stream cannot fill: found by the image fuzz target, where a 28-byte
// EP file announcing 10246 x 1801 pixels made the decoder allocate and clear over 100 MB (and
// up to 2 GB at the largest edges) for each try.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/ep_image.h"
#include "graphics/image_decode.h"
#include "support/ep_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(EpImageSize, PlanesBeyondWhatTheStreamCanGiveAreRefused) {
    // A pair of stream bytes gives at most 2047 bytes of planes; an empty stream counts as
    // one pair, so small images with a cut stream still decode to zeros.
    struct Case {
        const char* what;
        uint8_t pixel_type;
        uint32_t width, height;
        Bytes stream;
        bool decodes;
    };
    const Bytes twelve = {0xFF, 0x61, 0x29, 0x7D, 0x45, 0xB5, 0xD1, 0xED, 0x0F, 0x03, 0x06, 0xFF};
    const Case cases[] = {
        {"found: 28 bytes for 10246 x 1801", testsupport::kEpRgb, 10246, 1801, twelve, false},
        {"largest edges, empty stream", testsupport::kEpRgba, 16384, 16384, {}, false},
        {"empty stream, 2046 bytes of planes", testsupport::kEpRgb, 682, 1, {}, true},
        {"empty stream, 2049 bytes of planes", testsupport::kEpRgb, 683, 1, {}, false},
        {"two bytes, 4094 bytes of planes", testsupport::kEpIndexed, 2047, 2, {0x01, 7}, true},
        {"two bytes, 4095 bytes of planes", testsupport::kEpIndexed, 4095, 1, {0x01, 7}, false},
    };
    for (const Case& c : cases) {
        testsupport::EpFile file;
        file.pixel_type = c.pixel_type;
        file.width = c.width;
        file.height = c.height;
        const Bytes bytes = testsupport::WriteEpWithStream(file, c.stream);
        engine::EpImageInfo info{};
        EXPECT_EQ(engine::ParseEPHeader(bytes.data(), bytes.size(), &info) == engine::kEpOk,
                  c.decodes)
            << c.what;
        int32_t w = 0, h = 0;
        uint32_t* pixels = engine::DecodeImageFile(bytes.data(), bytes.size(), &w, &h, nullptr);
        EXPECT_EQ(pixels != nullptr, c.decodes) << c.what;
        if (pixels) {
            EXPECT_EQ(w, int32_t(c.width)) << c.what;
            EXPECT_EQ(h, int32_t(c.height)) << c.what;
        }
        std::free(pixels);
        uint8_t* mask = engine::DecodeMaskFile(bytes.data(), bytes.size(), &w, &h, nullptr);
        EXPECT_EQ(mask != nullptr, c.decodes) << c.what;
        std::free(mask);
    }
}

}  // namespace
