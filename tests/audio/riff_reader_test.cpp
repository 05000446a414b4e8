// The RIFF chunk walk over memory.
#include <gtest/gtest.h>

#include "platform/audio/riff_reader.h"
#include "support/wav_writer.h"

namespace platform {
namespace {

using testsupport::BuildRiff;
using testsupport::RiffChunkFixture;
using testsupport::WaveFormatRecord;

std::vector<uint8_t> Fmt() {
    return WaveFormatRecord(1, 2, 44100, 176400, 4, 16);
}
std::vector<uint8_t> Samples(size_t n) {
    std::vector<uint8_t> s(n);
    // The bytes follow i * 3 + 1, so a span that starts or ends one byte off would compare
    // unequal.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(i * 3 + 1);
    return s;
}

TEST(RiffReader, FindsFormatAndDataPastOtherChunksAndPadBytes) {
    const auto fmt = Fmt();
    const auto data = Samples(10);
    // JUNK holds 3 bytes and LIST 5, both odd, so the walk must step over a pad byte after each to
    // reach the next header.
    const auto file = BuildRiff("WAVE", {{"JUNK", Samples(3)},
                                         {"fmt ", fmt},
                                         {"LIST", {'I', 'N', 'F', 'O', 'x'}},
                                         {"fact", {1, 0, 0, 0}},
                                         {"data", data}});
    WaveChunks chunks;
    ASSERT_TRUE(FindWaveChunks(file.data(), file.size(), &chunks));
    EXPECT_EQ(std::vector<uint8_t>(chunks.format.begin(), chunks.format.end()), fmt);
    EXPECT_EQ(std::vector<uint8_t>(chunks.data.begin(), chunks.data.end()), data);
}

TEST(RiffReader, DescendAndAscendFollowTheFilePosition) {
    const auto file =
        BuildRiff("WAVE", {{"fmt ", Fmt()}, {"odd ", Samples(5)}, {"data", Samples(4)}});
    RiffReader reader(file.data(), file.size());
    RiffChunk wave, odd, data, again;
    ASSERT_TRUE(reader.DescendRiff(FourCC('W', 'A', 'V', 'E'), &wave));
    // The RIFF tag, its size and the form type take 12 bytes before the first sub-chunk.
    EXPECT_EQ(wave.data_offset, 12u);
    ASSERT_TRUE(reader.DescendChunk(wave, FourCC('o', 'd', 'd', ' '), &odd));
    EXPECT_EQ(odd.size, 5u);
    reader.Ascend(odd);
    EXPECT_EQ(reader.Position(), odd.end_offset + 1);  // past the pad byte
    ASSERT_TRUE(reader.DescendChunk(wave, FourCC('d', 'a', 't', 'a'), &data));
    EXPECT_EQ(reader.Data(data).size(), 4u);
    // The search runs forward only: the format chunk lies behind.
    reader.Ascend(data);
    EXPECT_FALSE(reader.DescendChunk(wave, FourCC('f', 'm', 't', ' '), &again));
}

TEST(RiffReader, AnOverlongRiffSizeIsCutToTheMemory) {
    // The RIFF size is set far past the buffer's end. The walk must use the smaller of the two and
    // still find both chunks.
    auto file = BuildRiff("WAVE", {{"fmt ", Fmt()}, {"data", Samples(8)}}, 0xFFFFFFF0u);
    WaveChunks chunks;
    ASSERT_TRUE(FindWaveChunks(file.data(), file.size(), &chunks));
    EXPECT_EQ(chunks.data.size(), 8u);
}

TEST(RiffReader, BrokenFilesAreNotWalked) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    auto truncated = BuildRiff("WAVE", {{"fmt ", Fmt()}, {"data", Samples(100)}});
    // The data chunk holds 100 bytes, an even count with no pad byte, so dropping one byte leaves
    // it one byte short.
    truncated.resize(truncated.size() - 1);
    auto cut_header = BuildRiff("WAVE", {{"fmt ", Fmt()}});
    // Three bytes of a header that needs eight after the format chunk.
    cut_header.insert(cut_header.end(), {'d', 'a', 't'});
    auto not_riff = BuildRiff("WAVE", {{"fmt ", Fmt()}, {"data", Samples(4)}});
    not_riff[0] = 'X';
    // A chunk's third field replaces its written size and the fourth, false, drops its pad byte.
    // BuildRiff's third argument does the same for the RIFF size.
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", not_riff},
        {"other form", BuildRiff("AVI ", {{"fmt ", Fmt()}, {"data", Samples(4)}})},
        {"no format", BuildRiff("WAVE", {{"data", Samples(4)}})},
        {"no data", BuildRiff("WAVE", {{"fmt ", Fmt()}})},
        {"data before format", BuildRiff("WAVE", {{"data", Samples(4)}, {"fmt ", Fmt()}})},
        {"data longer than the file", truncated},
        {"data size far past the file",
         BuildRiff("WAVE", {{"fmt ", Fmt()}, {"data", Samples(4), 0xFFFFFFFFu}})},
        {"format longer than the RIFF chunk",
         BuildRiff("WAVE", {{"fmt ", Fmt(), 1000}, {"data", Samples(4)}})},
        {"data past a short RIFF chunk",
         BuildRiff("WAVE", {{"fmt ", Fmt()}, {"data", Samples(40)}}, 40)},
        {"header cut short", cut_header},
        {"odd chunk without its pad byte",
         BuildRiff(
             "WAVE",
             {{"fmt ", Fmt()}, {"odd ", Samples(3), std::nullopt, false}, {"data", Samples(4)}})},
    };
    for (const Case& c : cases) {
        WaveChunks chunks;
        EXPECT_FALSE(FindWaveChunks(c.file.data(), c.file.size(), &chunks)) << c.what;
    }
}

TEST(RiffReader, EveryPrefixOfAFileIsWalkedSafely) {
    const auto file =
        BuildRiff("WAVE", {{"fmt ", Fmt()}, {"LIST", Samples(7)}, {"data", Samples(9)}});
    for (size_t n = 0; n <= file.size(); ++n) {
        // A copy of exactly n bytes, so that any read past it is caught.
        std::vector<uint8_t> prefix(file.begin(), file.begin() + n);
        WaveChunks chunks;
        const bool found = FindWaveChunks(prefix.data(), prefix.size(), &chunks);
        EXPECT_EQ(found, n >= file.size() - 1) << n;  // only the final pad byte may be missing
        // Whenever the walk succeeds, the data span must end inside the prefix, never past it.
        if (found) {
            EXPECT_LE(chunks.data.data() + chunks.data.size(), prefix.data() + prefix.size());
        }
    }
}

}  // namespace
}  // namespace platform
