// Compressed data chunks of an odd size: found by the WAV fuzz target, where one 65-byte GSM
// block whose bytes looked like chunk headers kept the codec library busy for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/riff_reader.h"
#include "platform/audio/wave_decoder.h"
#include "support/wav_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t ConvertedBytes(const Bytes& format, const Bytes& data) {
    const Bytes file = testsupport::BuildRiff("WAVE", {{"fmt ", format}, {"data", data}});
    platform::WaveChunks chunks;
    EXPECT_TRUE(platform::FindWaveChunks(file.data(), file.size(), &chunks));
    auto decoder = platform::WaveDecoder::Open(chunks.format);
    EXPECT_NE(decoder, nullptr);
    if (!decoder) return 0;
    const uint32_t size = decoder->OutputSize(chunks.data);
    Bytes pcm(size);
    uint32_t used = 0;
    EXPECT_TRUE(decoder->Convert(chunks.data, pcm, &used));
    EXPECT_EQ(used, size);
    return used;
}

TEST(WaveDecoderOddData, OddBlocksConvertWithoutReadingSamplesAsChunks) {
    // GSM 6.10, one block of 65 bytes.
    const Bytes gsm_extra = {2, 0, 0x40, 0x01};
    const Bytes gsm = testsupport::WaveFormatRecord(0x31, 1, 8115, 1625, 65, 0, &gsm_extra);
    const Bytes start = {'R', 'I', 'F',  ' ',  0x10, 0, 0, 0, 0xB1, 0, 1,   0,   0x40, 0x1F,
                         0,   0,   0x40, 0x1F, 0,    0, 3, 0, 8,    0, 'L', 'I', 'S',  'T'};
    Bytes block(65, 0xFF);
    std::copy(start.begin(), start.end(), block.begin());
    block[44] = 0xEF;
    EXPECT_GT(ConvertedBytes(gsm, block), 0u);

    // µ-law: every byte is a block, so 33 bytes are 33 samples, the pad byte none.
    const Bytes mulaw = testsupport::WaveFormatRecord(7, 1, 8000, 8000, 1, 8);
    EXPECT_EQ(ConvertedBytes(mulaw, Bytes(33, 0x55)), 33u * 2);
}

}  // namespace
