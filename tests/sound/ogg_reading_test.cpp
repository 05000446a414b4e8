// Ogg Vorbis reading: files encoded at test time, read through memory game files, compared
// with the plain decode loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sound/ogg_reading.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"

namespace engine {
namespace {

using testsupport::DecodeOggVorbis;
using testsupport::EncodeOggVorbis;
using testsupport::Tone;

// Stereo 16-bit at 44100 Hz: every frame is 4 bytes, which the size and length checks below
// assume.
constexpr int kRate = 44100;
constexpr int kChannels = 2;

// Three tones are encoded at test time and registered as memory files. The vectors hold what the
// plain decode loop gives, and every reader's output is compared with them. The loop has 4000
// frames, the basis of the length checks.
struct Parts {
    testsupport::SoundMemoryFiles files;
    std::vector<int16_t> intro, loop, outro;  // as the plain decode loop gives them

    Parts() {
        intro = Add("intro.ogg", Tone(1500, kChannels, kRate, 300, 9000));
        loop = Add("loop.ogg", Tone(4000, kChannels, kRate, 500, 9000));
        outro = Add("outro.ogg", Tone(1000, kChannels, kRate, 700, 9000));
    }

    std::vector<int16_t> Add(const std::string& name, const std::vector<int16_t>& samples) {
        auto file = EncodeOggVorbis(samples, kChannels, kRate);
        auto decoded = DecodeOggVorbis(file);
        // Encoding must keep the frame count, or the expected lengths would not match the tones.
        EXPECT_EQ(decoded.size(), samples.size()) << name << ": sample counts are kept";
        files.Add(name, std::move(file));
        return decoded;
    }
};

// Reads `total` samples in chunks of `chunk` bytes, as the streamed channel does.
template <class Reader>
std::vector<int16_t> ReadAll(Reader& reader, size_t total, uint32_t chunk,
                             std::vector<uint32_t>* results = nullptr) {
    std::vector<int16_t> out;
    // The buffer is pre-filled with 0xAB and copied whole after every read, so bytes a Read leaves
    // unwritten show up as 0xAB samples. The zero-padded expectations therefore require Read to
    // fill the rest of the buffer with silence.
    std::vector<uint8_t> buffer(chunk, 0xAB);
    while (out.size() < total) {
        const uint32_t got = reader.Read(buffer.data(), chunk);
        if (results != nullptr) results->push_back(got);
        const size_t old = out.size();
        // Each pass adds chunk / 2 samples, whatever Read returned; the overshoot past total is
        // cut afterwards. chunk must be even and nonzero.
        out.resize(old + chunk / 2);
        std::memcpy(out.data() + old, buffer.data(), chunk);
    }
    out.resize(total);
    return out;
}

// Noise of the given frames: it fills several Ogg pages a second, where a tone fits in one.
std::vector<int16_t> Noise(int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * kChannels);
    // A fixed seed and a linear congruential step make the same noise on every run; x >> 16 is at
    // most 65535, so the remainder keeps samples in 0..8999.
    uint32_t x = 1;
    for (int16_t& v : samples) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>(static_cast<int32_t>(x >> 16) % 9000);
    }
    return samples;
}

std::vector<int16_t> Concat(std::initializer_list<const std::vector<int16_t>*> parts,
                            size_t pad_to) {
    std::vector<int16_t> out;
    for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
    // Zero-fills up to pad_to, the silence expected after the parts; a pad_to below their sum
    // would cut them.
    out.resize(pad_to, 0);
    return out;
}

TEST(COggFile, DecodesAsThePlainDecodeLoopAndRewinds) {
    Parts parts;
    COggFile file;
    ASSERT_TRUE(file.Open("loop.ogg", "BGM.dat"));
    EXPECT_EQ(file.GetChannels(), kChannels);
    EXPECT_EQ(file.GetRate(), kRate);
    EXPECT_NEAR(file.GetSeconds(), 4000.0 / kRate, 1e-9);
    EXPECT_EQ(file.GetLengthMs(), 91u);  // 90.70 ms counts as 91
    // The estimate is seconds × rate × 4 bytes × 1.2, about 19200 here, rounded up to a multiple
    // of four by (x + 3) & ~3.
    const uint32_t estimate = static_cast<uint32_t>(4000.0 / kRate * kRate * 4 * 1.2);
    EXPECT_EQ(file.GetPcmSize(), (estimate + 3) & ~3u);

    // 100 spare samples check that Read stops at the end of the data and returns only the decoded
    // bytes.
    std::vector<int16_t> got(parts.loop.size() + 100);
    const uint32_t bytes = file.Read(got.data(), static_cast<uint32_t>(got.size() * 2));
    EXPECT_EQ(bytes, parts.loop.size() * 2);
    got.resize(parts.loop.size());
    EXPECT_EQ(got, parts.loop);
    EXPECT_TRUE(file.IsEOF());

    // Rewind clears EOF, and the second pass decodes the same samples.
    ASSERT_TRUE(file.Rewind());
    EXPECT_FALSE(file.IsEOF());
    std::vector<int16_t> again(parts.loop.size());
    file.Read(again.data(), static_cast<uint32_t>(again.size() * 2));
    EXPECT_EQ(again, parts.loop);

    // After Close every getter reads zero, Read gives 0, and OpenNow confirms that the memory file
    // was released.
    file.Close();
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.GetLengthMs(), 0u);
    EXPECT_EQ(file.GetChannels(), 0);
    EXPECT_EQ(file.Read(got.data(), 4), 0u);
    EXPECT_EQ(parts.files.OpenNow(), 0);
}

TEST(COggReader, LoopCountsGiveIntroLoopPassesAndOutro) {
    Parts parts;
    const auto& i = parts.intro;
    const auto& l = parts.loop;
    const auto& o = parts.outro;
    struct Case {
        const char* what;
        bool intro, outro;
        int32_t count;
        std::vector<const std::vector<int16_t>*> expect;  // then silence
    };
    // Count 0 plays the loop once, 2 plays it three times, and -1 plays it forever. The outro
    // follows only a finite count, and the intro comes first when one is given.
    const Case cases[] = {
        {"loop once", false, false, 0, {&l}},
        {"intro, loop once, outro", true, true, 0, {&i, &l, &o}},
        {"loop three times, outro", false, true, 2, {&l, &l, &l, &o}},
        {"intro, endless loop", true, true, -1, {&i, &l, &l, &l, &l, &l}},
    };
    for (const Case& c : cases) {
        COggReader reader;
        ASSERT_TRUE(reader.Open(c.intro ? "intro.ogg" : "", "loop.ogg", c.outro ? "outro.ogg" : "",
                                "BGM.dat"))
            << c.what;
        reader.SetLoopCount(c.count);
        std::vector<int16_t> expect;
        for (const auto* p : c.expect) expect.insert(expect.end(), p->begin(), p->end());
        // 3000 samples are read past the parts; for finite counts they must be silence.
        const size_t total = expect.size() + 3000;
        if (c.count >= 0) expect.resize(total, 0);
        // 1,000-byte reads stop in the middle of every part and go on there next time.
        auto got = ReadAll(reader, total, 1000);
        if (c.count < 0) got.resize(expect.size());  // endless: no silence ever comes
        EXPECT_EQ(got, expect) << c.what;
    }
}

TEST(COggReader, ReportsTheLoopFilesFormatAndTheSumsOfItsParts) {
    Parts parts;
    COggReader reader;
    // Before Open the reader reports 0 channels.
    EXPECT_EQ(reader.GetChannels(), 0);
    ASSERT_TRUE(reader.Open("intro.ogg", "loop.ogg", "outro.ogg", "BGM.dat"));
    COggFile intro, loop, outro;
    intro.Open("intro.ogg", "");
    loop.Open("loop.ogg", "");
    outro.Open("outro.ogg", "");
    // The reader's length and PCM size are the sums of its three parts, each measured by a
    // separately opened COggFile.
    EXPECT_EQ(reader.GetLengthMs(), intro.GetLengthMs() + loop.GetLengthMs() + outro.GetLengthMs());
    EXPECT_EQ(reader.GetPcmSize(), intro.GetPcmSize() + loop.GetPcmSize() + outro.GetPcmSize());
    EXPECT_EQ(reader.GetChannels(), kChannels);
    EXPECT_EQ(reader.GetRate(), kRate);
}

TEST(COggReader, FailedOpenClosesEveryPart) {
    Parts parts;
    // A file of 5000 identical bytes that is not Ogg.
    parts.files.Add("not_ogg.ogg", std::vector<uint8_t>(5000, 0x4F));
    COggReader reader;
    // A missing loop, a non-Ogg outro, a missing intro, and no names at all each make Open fail,
    // with the same reader reused.
    for (const auto& names :
         std::vector<std::vector<std::string>>{{"intro.ogg", "missing.ogg", "outro.ogg"},
                                               {"intro.ogg", "loop.ogg", "not_ogg.ogg"},
                                               {"missing.ogg", "loop.ogg", ""},
                                               {"", "", ""}}) {
        EXPECT_FALSE(reader.Open(names[0], names[1], names[2], "BGM.dat")) << names[1];
        EXPECT_FALSE(reader.IsOpen());
        // Parts opened before the failing one must be closed again, so no memory file stays open.
        EXPECT_EQ(parts.files.OpenNow(), 0);
        std::vector<uint8_t> buffer(8, 0xAB);
        EXPECT_EQ(reader.Read(buffer.data(), 8), 0u);
        // A closed reader's Read returns 0 and zeroes the whole buffer it was given.
        EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0));
    }
}

TEST(COggListReader, PlaysItsFilesBackToBackThenSilence) {
    Parts parts;
    COggListReader list;
    const std::vector<std::string> names = {"intro.ogg", "outro.ogg", "intro.ogg"};
    ASSERT_TRUE(list.Open(names, "voice.dat"));
    // Three files back to back, then 2000 samples of silence.
    const auto expect = Concat({&parts.intro, &parts.outro, &parts.intro},
                               parts.intro.size() * 2 + parts.outro.size() + 2000);
    std::vector<uint32_t> results;
    EXPECT_EQ(ReadAll(list, expect.size(), 1200, &results), expect);
    // The final read came after the list ran out and returned 0 bytes.
    EXPECT_EQ(results.back(), 0u);
    COggFile a, b;
    a.Open("intro.ogg", "");
    b.Open("outro.ogg", "");
    // The totals count a repeated file once for each appearance.
    EXPECT_EQ(list.GetLengthMs(), 2 * a.GetLengthMs() + b.GetLengthMs());
    EXPECT_EQ(list.GetPcmSize(), 2 * a.GetPcmSize() + b.GetPcmSize());
}

TEST(COggListReader, OpensAtMostSixteenAndFailsAsAWhole) {
    Parts parts;
    COggListReader list;
    std::vector<std::string> twenty(20, "outro.ogg");
    // Twenty names open only the first sixteen, each holding a memory file open until Close.
    ASSERT_TRUE(list.Open(twenty, "voice.dat"));
    EXPECT_EQ(list.Count(), 16);
    EXPECT_EQ(parts.files.OpenNow(), 16);
    list.Close();
    EXPECT_EQ(parts.files.OpenNow(), 0);

    struct Case {
        const char* what;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"no names", {}},
        {"an empty name", {"intro.ogg", "", "outro.ogg"}},
        {"a missing file", {"intro.ogg", "outro.ogg", "missing.ogg"}},
    };
    // Each failure, including an empty name among valid ones, leaves nothing open and a length of
    // 0, on a list that was opened and closed before.
    for (const Case& c : cases) {
        EXPECT_FALSE(list.Open(c.names, "voice.dat")) << c.what;
        EXPECT_FALSE(list.IsOpen()) << c.what;
        EXPECT_EQ(parts.files.OpenNow(), 0) << c.what;
        EXPECT_EQ(list.GetLengthMs(), 0u) << c.what;
    }
}

TEST(CBinaryFile, SeekTellReadAndTheCloseCallback) {
    testsupport::SoundMemoryFiles files;
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    files.Add("data.bin", bytes);
    CBinaryFile file;
    // Before Open, Seek and Tell both return -1.
    EXPECT_EQ(file.Seek(0, 0), -1);
    EXPECT_EQ(file.Tell(), -1);
    ASSERT_TRUE(file.Open("data.bin", "SE.dat"));

    struct Case {
        int64_t offset;
        int origin;
        int result;
        int64_t position;  // afterwards
    };
    // Origin 0 counts from the start, 1 from the current position, 2 from the end, and 3 fails. A
    // target before the start clamps to 0, and a target past 100 fails and keeps the position.
    // Trace: -30 from the end gives 70, and 10 more gives 80. INT64_MIN / 2 from 100 clamps to 0.
    const Case cases[] = {
        {40, 0, 0, 40},  {-50, 0, 0, 0}, {100, 0, 0, 100},         {101, 0, -1, 100},
        {-30, 2, 0, 70}, {10, 1, 0, 80}, {-500, 1, 0, 0},          {1, 2, -1, 0},
        {5, 3, -1, 0},   {0, 2, 0, 100}, {INT64_MIN / 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result) << c.offset << "/" << c.origin;
        EXPECT_EQ(file.Tell(), c.position) << c.offset << "/" << c.origin;
    }

    uint8_t buffer[16] = {};
    file.Seek(95, 0);
    EXPECT_EQ(file.Read(buffer, 16), 5u);  // cut at the end of the file
    EXPECT_EQ(buffer[0], 95);
    // At the end of the file, and for a size of zero, Read returns 0.
    EXPECT_EQ(file.Read(buffer, 16), 0u);
    EXPECT_EQ(file.Read(buffer, 0), 0u);

    const platform::VorbisCallbacks& callbacks = BinaryFileCallbacks();
    // The close callback returns 0 but leaves the file open, rewound to position 0.
    EXPECT_EQ(callbacks.close(&file), 0);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Tell(), 0);
    // read takes an element size and a count, so 4 × 2 is 8 bytes; seeking 3 from the current
    // position then moves from 8 to 11.
    EXPECT_EQ(callbacks.read(buffer, 4, 2, &file), 8u);
    EXPECT_EQ(callbacks.tell(&file), 8);
    EXPECT_EQ(callbacks.seek(&file, 3, 1), 0);
    EXPECT_EQ(file.Tell(), 11);
    // Without a source every callback fails.
    EXPECT_EQ(callbacks.read(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(callbacks.seek(nullptr, 0, 0), -1);
    EXPECT_EQ(callbacks.close(nullptr), -1);
    EXPECT_EQ(callbacks.tell(nullptr), -1);

    file.Close();
    // Close releases the memory file, and Tell is -1 again.
    EXPECT_EQ(files.OpenNow(), 0);
    EXPECT_EQ(file.Tell(), -1);
}

TEST(COggReader, DamagedFilesEndTheirReadsAndNeverHang) {
    Parts parts;
    const auto good = EncodeOggVorbis(Noise(kRate), kChannels, kRate);  // several pages
    auto truncated = good;
    // The truncated copy keeps the first two thirds of the bytes; the corrupt copy flips bits in
    // every seventh byte of the middle third.
    truncated.resize(good.size() * 2 / 3);
    auto corrupt = good;
    for (size_t i = good.size() / 3; i < good.size() * 2 / 3; i += 7) corrupt[i] ^= 0x5A;
    parts.files.Add("truncated.ogg", truncated);
    parts.files.Add("corrupt.ogg", corrupt);
    // A valid file with no samples at all.
    parts.files.Add("empty.ogg", EncodeOggVorbis({}, kChannels, kRate));

    // Played once, a damaged file gives what the plain decode loop gets from it, then the
    // outro follows. Played endlessly, a file with sound in it fills every read; one without
    // sound moves on to the outro and then gives silence.
    const size_t whole = DecodeOggVorbis(good).size();
    const uint32_t outro_bytes = static_cast<uint32_t>(parts.outro.size() * 2);
    for (const auto& [name, bytes] :
         {std::pair{"truncated.ogg", &truncated}, std::pair{"corrupt.ogg", &corrupt}}) {
        const auto damaged = DecodeOggVorbis(*bytes);
        // Each damaged file must still decode to something, but to less than the whole.
        EXPECT_GT(damaged.size(), 0u) << name;
        EXPECT_LT(damaged.size(), whole) << name;
        COggReader reader;
        ASSERT_TRUE(reader.Open("", name, "outro.ogg", "BGM.dat")) << name;
        // Count 0 gives one pass of the damaged loop, then the outro, then 1000 samples of
        // silence.
        reader.SetLoopCount(0);
        const auto expect =
            Concat({&damaged, &parts.outro}, damaged.size() + parts.outro.size() + 1000);
        EXPECT_EQ(ReadAll(reader, expect.size(), 4000), expect) << name;
    }
    for (const char* name : {"truncated.ogg", "corrupt.ogg", "empty.ogg"}) {
        COggReader reader;
        ASSERT_TRUE(reader.Open("", name, "outro.ogg", "BGM.dat")) << name;
        reader.SetLoopCount(-1);
        const bool empty = std::string(name) == "empty.ogg";
        std::vector<uint8_t> buffer(44100 * 4);
        for (int k = 0; k < 4; ++k) {
            // 176400 bytes is one second of stereo 16-bit sound at 44100 Hz. A file with sound
            // fills every endless read. The empty file yields exactly the outro on the first read
            // and 0 afterwards.
            const uint32_t want = !empty ? 44100 * 4 : k == 0 ? outro_bytes : 0;
            EXPECT_EQ(reader.Read(buffer.data(), 44100 * 4), want) << name << " read " << k;
        }
    }

    // Every cut of a file opens or fails cleanly and reads to an end.
    int opened = 0;
    // Stepping by good.size() / 23 + 1 from an empty prefix gives about 23 cuts; the + 1 keeps the
    // step above zero for tiny files.
    for (size_t cut = 0; cut < good.size(); cut += good.size() / 23 + 1) {
        parts.files.Add("cut.ogg", std::vector<uint8_t>(good.begin(), good.begin() + cut));
        COggFile file;
        // A cut too short to open is skipped; one that opens must reach EOF within 100 reads of
        // 8192 bytes.
        if (!file.Open("cut.ogg", "")) continue;
        ++opened;
        std::vector<uint8_t> buffer(8192);
        for (int k = 0; k < 100 && !file.IsEOF(); ++k) file.Read(buffer.data(), 8192);
        EXPECT_TRUE(file.IsEOF()) << cut;
    }
    // At least one cut must be long enough to open.
    EXPECT_GT(opened, 0);
}

// A hole in the data delivers nothing and decoding goes on behind it; a long run of holes
// without any sound between them ends the file there, so that data that keeps failing cannot
// keep a read from returning.
TEST(COggFile, AFewHolesAreSteppedOverButARunOfThemEndsTheFile) {
    const auto clean = EncodeOggVorbis(Noise(kRate), kChannels, kRate);
    const auto reference = DecodeOggVorbis(clean);
    // Six or more pages leave a third of them before the holes.
    const size_t pages = testsupport::OggPageCount(clean);
    ASSERT_GE(pages, 6u);
    const size_t after = pages / 3;  // behind the header pages and the first sound
    struct Case {
        int holes;
        bool ends_at_the_holes;
    } cases[] = {{3, false}, {20, true}};
    // 3 holes must be stepped over and 20 must end the file; the read loop is capped at 1000
    // passes, so a hang fails instead of spinning.
    for (const Case& c : cases) {
        testsupport::SoundMemoryFiles files;
        files.Add("holes.ogg", testsupport::InsertOggHoles(clean, after, c.holes));
        COggFile file;
        ASSERT_TRUE(file.Open("holes.ogg", "")) << c.holes;
        std::vector<int16_t> got;
        std::vector<int16_t> buffer(4096);
        for (int k = 0; k < 1000 && !file.IsEOF(); ++k) {
            const uint32_t n = file.Read(buffer.data(), 8192);
            got.insert(got.end(), buffer.begin(), buffer.begin() + n / 2);
        }
        EXPECT_TRUE(file.IsEOF()) << c.holes;
        EXPECT_EQ(file.Read(buffer.data(), 8192), 0u) << c.holes;
        // What came before the holes is the file's sound as it stands.
        const size_t before = std::min(got.size(), reference.size() / 4);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + before, reference.begin())) << c.holes;
        // Ending at the holes leaves an exact prefix of the reference shorter than half of it;
        // stepping over them yields more than half.
        if (c.ends_at_the_holes) {
            EXPECT_GT(got.size(), 0u);
            EXPECT_LT(got.size(), reference.size() / 2);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin()));
        } else {
            EXPECT_GT(got.size(), reference.size() / 2) << c.holes;
        }
    }
}

TEST(COggReader, AnEmptyLoopFileWithAnEndlessCountGoesOnToTheOutro) {
    Parts parts;
    parts.files.Add("empty.ogg", EncodeOggVorbis({}, kChannels, kRate));
    COggReader reader;
    // The empty loop file opens; with an endless count the reader must not spin on it but play the
    // outro, then silence for the 1000 padding samples.
    ASSERT_TRUE(reader.Open("", "empty.ogg", "outro.ogg", "BGM.dat"));
    reader.SetLoopCount(-1);
    const auto expect = Concat({&parts.outro}, parts.outro.size() + 1000);
    EXPECT_EQ(ReadAll(reader, expect.size(), 4000), expect);
}

}  // namespace
}  // namespace engine
