// Compressed WAV data converted to PCM, checked against the codec library reading the same
// file on its own.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/audio/riff_reader.h"
#include "platform/audio/wave_decoder.h"
#include "support/temp_folders.h"
#include "support/wav_writer.h"

namespace platform {
namespace {

bool HaveSox() {
    // command -v exits with 0 only when sox is on the PATH. Its output is discarded, and the tests
    // that need sox skip rather than fail without it.
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

// A two-tone test signal made by sox in the given encoding.
std::filesystem::path MakeWithSox(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& encoding, int rate, int channels) {
    const std::filesystem::path path = folder / (name + ".wav");
    // -n gives sox no input file and synth makes 0.3 s of two sine tones. -D turns off dithering,
    // so that the same command gives the same samples. The path is single-quoted so spaces in it
    // survive the shell.
    const std::string command = "sox -D -n -r " + std::to_string(rate) + " -c " +
                                std::to_string(channels) + " -e " + encoding + " '" +
                                path.string() + "' synth 0.3 sine 440 sine 1250 vol 0.8";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

std::vector<int16_t> DecodeWholeFile(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // sf_strerror with a null handle reports why the last sf_open failed.
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (f == nullptr) return {};
    std::vector<int16_t> out(static_cast<size_t>(info.frames) * info.channels);
    // Shrunk to the frames libsndfile actually read, which may be fewer than info.frames.
    out.resize(static_cast<size_t>(sf_readf_short(f, out.data(), info.frames)) * info.channels);
    sf_close(f);
    return out;
}

// The destination is sized by OutputSize, and Convert must fill exactly that many bytes. The bytes
// are then copied into int16_t samples for comparison.
std::vector<int16_t> Convert(const WaveDecoder& decoder, std::span<const uint8_t> data) {
    const uint32_t size = decoder.OutputSize(data);
    std::vector<uint8_t> pcm(size);
    uint32_t used = 0;
    EXPECT_TRUE(decoder.Convert(data, pcm, &used));
    EXPECT_EQ(used, size);
    std::vector<int16_t> samples(used / 2);
    std::memcpy(samples.data(), pcm.data(), used);
    return samples;
}

TEST(WaveDecoder, SoxFilesDecodeSampleForSampleAsTheCodecLibraryReadsThem) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    struct Case {
        const char* encoding;
        uint16_t tag;
        int rate, channels;
    };
    const Case cases[] = {
        {"ms-adpcm", 0x0002, 22050, 1},     {"ms-adpcm", 0x0002, 44100, 2},
        {"ima-adpcm", 0x0011, 22050, 1},    {"ima-adpcm", 0x0011, 44100, 2},
        {"a-law", 0x0006, 22050, 2},        {"u-law", 0x0007, 11025, 1},
        {"gsm-full-rate", 0x0031, 8000, 1},
    };
    testsupport::TempFolders temp;
    for (const Case& c : cases) {
        const std::string label = std::string(c.encoding) + "/" + std::to_string(c.channels);
        const auto path =
            MakeWithSox(temp.Root(), std::string(c.encoding) + std::to_string(c.channels),
                        c.encoding, c.rate, c.channels);
        const auto file = testsupport::ReadHostFile(path);
        WaveChunks chunks;
        ASSERT_TRUE(FindWaveChunks(file.data(), file.size(), &chunks)) << label;
        auto decoder = WaveDecoder::Open(chunks.format);
        ASSERT_NE(decoder, nullptr) << label;
        EXPECT_EQ(decoder->SourceFormat().format_tag, c.tag) << label;
        const WaveFormat& pcm = decoder->PcmFormat();
        EXPECT_EQ(pcm.format_tag, kWaveFormatPcm);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.samples_per_sec, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(pcm.bits_per_sample, 16);
        EXPECT_EQ(pcm.block_align, c.channels * 2);
        EXPECT_EQ(pcm.avg_bytes_per_sec, static_cast<uint32_t>(c.rate * c.channels * 2));

        const auto ours = Convert(*decoder, chunks.data);
        const auto reference = DecodeWholeFile(path);
        // The decoder converts whole blocks and may give more samples than libsndfile reports, so
        // only the reference's length is compared.
        ASSERT_GE(ours.size(), reference.size()) << label;
        ASSERT_FALSE(reference.empty()) << label;
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin())) << label;
    }
}

TEST(WaveDecoder, OnlyWholeBlocksAreConverted) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    testsupport::TempFolders temp;
    const auto path = MakeWithSox(temp.Root(), "ima", "ima-adpcm", 22050, 2);
    const auto file = testsupport::ReadHostFile(path);
    WaveChunks chunks;
    ASSERT_TRUE(FindWaveChunks(file.data(), file.size(), &chunks));
    auto decoder = WaveDecoder::Open(chunks.format);
    ASSERT_NE(decoder, nullptr);
    const uint32_t block = decoder->SourceFormat().block_align;
    ASSERT_GE(chunks.data.size(), 3 * block);
    const auto two_blocks = Convert(*decoder, chunks.data.first(2 * block));
    // Two blocks and a half give the two blocks' samples, no more.
    const auto with_partial = Convert(*decoder, chunks.data.first(2 * block + block / 2));
    EXPECT_EQ(with_partial, two_blocks);
    // IMA ADPCM: (block - 4 * channels) * 8 / (4 * channels) + 1 frames per block.
    const size_t frames_per_block = (block - 8) * 8 / 8 + 1;
    // Two blocks, two channels: each frame is two samples.
    EXPECT_EQ(two_blocks.size(), 2 * frames_per_block * 2);
    const auto full = Convert(*decoder, chunks.data);
    EXPECT_TRUE(std::equal(two_blocks.begin(), two_blocks.end(), full.begin()));
    // Less than one block gives no output at all.
    EXPECT_EQ(decoder->OutputSize(chunks.data.first(block - 1)), 0u);
}

TEST(WaveDecoder, ConversionStopsAtTheDestination) {
    using testsupport::WaveFormatRecord;
    const auto record = WaveFormatRecord(7, 1, 8000, 8000, 1, 8);  // µ-law mono
    auto decoder = WaveDecoder::Open(record);
    ASSERT_NE(decoder, nullptr);
    const std::vector<uint8_t> data(100, 0x00);
    // µ-law turns each byte into one 16-bit sample, so 100 bytes become 200.
    EXPECT_EQ(decoder->OutputSize(data), 200u);
    // Only 64 of the 65 bytes are offered. The 0xEE left in the last byte shows Convert wrote
    // nothing past the span it was given.
    std::vector<uint8_t> dest(64 + 1, 0xEE);
    uint32_t used = 0;
    ASSERT_TRUE(decoder->Convert(data, std::span(dest).first(64), &used));
    EXPECT_EQ(used, 64u);
    EXPECT_EQ(dest[64], 0xEE);
    // µ-law 0x00 is the most negative step.
    EXPECT_EQ(static_cast<int16_t>(dest[0] | dest[1] << 8), -32124);
}

TEST(WaveDecoder, ImpossibleOrUnknownFormatsAreRefused) {
    using testsupport::WaveFormatRecord;
    const std::vector<uint8_t> ima_extra = {2, 0, 0xF9, 0x01};  // cbSize 2, 505 samples a block
    const std::vector<uint8_t> overlong_extra = {32, 0, 1, 2};  // claims 32 bytes, holds 2
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
    };
    const Case cases[] = {
        {"PCM", WaveFormatRecord(1, 2, 44100, 176400, 4, 16)},
        {"unknown tag", WaveFormatRecord(0x1234, 1, 22050, 11025, 256, 4, &ima_extra)},
        {"no channels", WaveFormatRecord(0x11, 0, 22050, 11025, 256, 4, &ima_extra)},
        {"rate 0", WaveFormatRecord(0x11, 1, 0, 11025, 256, 4, &ima_extra)},
        {"block align 0", WaveFormatRecord(0x11, 1, 22050, 11025, 0, 4, &ima_extra)},
        {"extra bytes past the record",
         WaveFormatRecord(0x11, 1, 22050, 11025, 256, 4, &overlong_extra)},
        {"record too short", {0x11, 0, 1, 0, 0x22, 0x56, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(WaveDecoder::Open(c.record), nullptr) << c.what;
    // The same IMA record with sound fields opens, so each refusal above comes from the one field
    // its case breaks. Its average byte rate differs from the others' 11025 and is still accepted.
    EXPECT_NE(WaveDecoder::Open(WaveFormatRecord(0x11, 1, 22050, 11100, 256, 4, &ima_extra)),
              nullptr);
}

TEST(WaveDecoder, CorruptDataIsReadSafely) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    testsupport::TempFolders temp;
    for (const char* encoding : {"ms-adpcm", "ima-adpcm"}) {
        const auto file =
            testsupport::ReadHostFile(MakeWithSox(temp.Root(), encoding, encoding, 22050, 2));
        WaveChunks chunks;
        ASSERT_TRUE(FindWaveChunks(file.data(), file.size(), &chunks));
        auto decoder = WaveDecoder::Open(chunks.format);
        ASSERT_NE(decoder, nullptr);
        // Every byte of the data set to a value out of any table's range.
        std::vector<uint8_t> garbage(chunks.data.size(), 0xFF);
        const uint32_t size = decoder->OutputSize(garbage);
        std::vector<uint8_t> pcm(size);
        uint32_t used = 0;
        // Convert's result is not checked, since garbage may be refused. The only requirement is
        // that it writes no more than OutputSize reported.
        decoder->Convert(garbage, pcm, &used);
        EXPECT_LE(used, size) << encoding;
    }
}

}  // namespace
}  // namespace platform
