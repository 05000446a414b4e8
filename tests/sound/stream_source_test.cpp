// Stream sources: names and their fall-backs, BGM.ini entries, the WAV header walk, and the
// segments every format gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gamefiles/program_folder.h"
#include "sound/stream_source.h"
#include "support/gamefiles_text_writers.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"
#include "support/wav_writer.h"

namespace engine {
namespace {

using testsupport::BgmIniEntry;
using testsupport::EncodeOggVorbis;
using testsupport::Tone;

// Samples are 16-bit, so this is the segment's byte size halved; in stereo it covers
// kSegmentSamples / 2 frames.
constexpr size_t kSegmentSamples = STREAM_SEGMENT_BYTES / 2;

// Holds the in-memory files for one test; the destructor clears the BGM.ini text, which is global,
// so one test's entries never reach the next.
struct Files {
    testsupport::SoundMemoryFiles files;
    ~Files() { SetBgmIniText(nullptr); }
    void Add(const std::string& relative, std::vector<uint8_t> bytes) {
        // Every path is joined to the program folder, so callers pass names such as "voice\\v.wav"
        // or "bgm\\m.wav".
        files.Add(std::string(g_szProgramFolder) + relative, std::move(bytes));
    }
};

// The staging buffer is filled with 0xAB first, so any byte the fill leaves untouched shows up as
// a nonzero sample; only the first STREAM_SEGMENT_BYTES are kept.
std::vector<int16_t> Segment(StreamSource& s) {
    std::vector<uint8_t> staging(STREAM_STAGING_BYTES, 0xAB);
    FillStreamSegment(s, staging.data());
    std::vector<int16_t> out(kSegmentSamples);
    std::memcpy(out.data(), staging.data(), STREAM_SEGMENT_BYTES);
    return out;
}

// Each call fills the next segment from where the source stopped, so the result is count segments
// back to back.
std::vector<int16_t> Segments(StreamSource& s, int count) {
    std::vector<int16_t> out;
    for (int i = 0; i < count; ++i) {
        const auto seg = Segment(s);
        out.insert(out.end(), seg.begin(), seg.end());
    }
    return out;
}

// The G.711 mu-law decoding, written out for the test.
int16_t MuLaw(uint8_t code) {
    const uint8_t c = static_cast<uint8_t>(~code);
    const int magnitude = ((((c & 0x0F) << 3) + 0x84) << ((c >> 4) & 7)) - 0x84;
    return static_cast<int16_t>((c & 0x80) ? -magnitude : magnitude);
}

TEST(StreamSource, MuLawCodesExpandByTheStandardTable) {
    const struct {
        uint8_t code;
        int16_t sample;
    } cases[] = {{0x00, -32124}, {0x7F, 0}, {0x80, 32124}, {0xFF, 0}, {0xBB, 2492}};
    for (const auto& c : cases) {
        // The 0x55 padding lies past the two bytes one code expands to.
        uint8_t buf[4] = {c.code, 0x55, 0x55, 0x55};
        ExpandMuLaw(buf, 1);
        int16_t got;
        std::memcpy(&got, buf, 2);
        EXPECT_EQ(got, c.sample) << int(c.code);
    }
    // A run of codes expands from the end backwards without overwriting what it still reads.
    std::vector<uint8_t> run(512);
    for (int i = 0; i < 256; ++i) run[i] = static_cast<uint8_t>(i);
    ExpandMuLaw(run.data(), 256);
    for (int i = 0; i < 256; ++i) {
        int16_t got;
        std::memcpy(&got, &run[2 * i], 2);
        ASSERT_EQ(got, MuLaw(static_cast<uint8_t>(i))) << i;
    }
}

// Every supported WAV format fills a segment with 3 s of 44,100 Hz stereo: mono samples go to
// both sides, 22,050 Hz frames are repeated, mu-law codes are expanded.
TEST(StreamSource, EveryWavFormatFillsOneSegmentOfStereo) {
    // Eight combinations: PCM or mu-law, mono or stereo, 44,100 or 22,050 Hz.
    for (const bool mu_law : {false, true}) {
        for (const int channels : {1, 2}) {
            for (const uint32_t rate : {44100u, 22050u}) {
                SCOPED_TRACE(testing::Message() << "mu-law " << mu_law << " channels " << channels
                                                << " rate " << rate);
                // Three seconds of frames at the file's own rate.
                const size_t frames = rate * 3;
                std::vector<uint8_t> data;
                std::vector<int16_t> source;  // what the data decodes to, channels interleaved
                for (size_t i = 0; i < frames * channels; ++i) {
                    if (mu_law) {
                        // Multiplying by 37 and keeping the low byte spreads the codes over the
                        // whole range.
                        data.push_back(static_cast<uint8_t>(i * 37));
                        source.push_back(MuLaw(data.back()));
                    } else {
                        // Odd-numbered samples are lowered by 9,000, so in stereo the left and
                        // right sides differ and a swap would show.
                        source.push_back(static_cast<int16_t>((i * 7 & 0x7FFF) - (i & 1) * 9000));
                    }
                }
                if (!mu_law) data = testsupport::SampleBytes(source);
                // 7 is the WAVE format tag for mu-law and 1 for PCM; the block align is bytes per
                // frame.
                const uint16_t tag = mu_law ? 7 : 1;
                const uint16_t align = static_cast<uint16_t>(channels * (mu_law ? 1 : 2));
                Files f;
                f.Add("voice\\v.wav",
                      testsupport::BuildRiff(
                          "WAVE",
                          {{"fmt ", testsupport::WaveFormatRecord(tag, channels, rate, rate * align,
                                                                  align, mu_law ? 8 : 16)},
                           {"data", data}}));
                StreamSource s;
                // With the first flag false the name is looked up under voice.
                ASSERT_NE(OpenStreamSource(s, "v.wav", false, false), 0u);
                ASSERT_EQ(s.kind, kSourceWav);
                const auto seg = Segment(s);
                // At 22,050 Hz each source frame fills two output frames.
                const size_t step = rate == 22050 ? 2 : 1;
                for (size_t out = 0; out < kSegmentSamples / 2; ++out) {
                    const size_t in = out / step;
                    const int16_t left = source[in * channels];
                    // For mono, channels - 1 is 0, so the right side repeats the left sample.
                    const int16_t right = source[in * channels + (channels - 1)];
                    ASSERT_EQ(seg[2 * out], left) << out;
                    ASSERT_EQ(seg[2 * out + 1], right) << out;
                }
                // The whole file is used: what follows is silence.
                const auto after = Segment(s);
                EXPECT_EQ(after, std::vector<int16_t>(kSegmentSamples, 0));
            }
        }
    }
}

// The header walk looks at the first 256 bytes only, chunk by chunk with no pad bytes.
TEST(StreamSource, WavHeaderWalkTakesOnlyTheChunksItReaches) {
    // The record's arguments are format tag, channels, rate, bytes per second, block align and
    // bits; 176,400 is 44,100 frames of 4 bytes.
    const auto fmt = testsupport::WaveFormatRecord(1, 2, 44100, 176400, 4, 16);
    const auto fmt3 = testsupport::WaveFormatRecord(1, 3, 44100, 264600, 6, 16);
    const std::vector<uint8_t> data(400, 1);
    using C = testsupport::RiffChunkFixture;
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool opens;
    } cases[] = {
        {"plain", testsupport::BuildRiff("WAVE", {{"fmt ", fmt}, {"data", data}}), true},
        {"a list chunk first",
         testsupport::BuildRiff(
             "WAVE", {{"LIST", std::vector<uint8_t>(40)}, {"fmt ", fmt}, {"data", data}}),
         true},
        {"three channels, then a good format",
         testsupport::BuildRiff("WAVE", {{"fmt ", fmt3}, {"fmt ", fmt}, {"data", data}}), true},
        {"three channels only", testsupport::BuildRiff("WAVE", {{"fmt ", fmt3}, {"data", data}}),
         false},
        {"data beyond 248",
         testsupport::BuildRiff(
             "WAVE", {{"fmt ", fmt}, {"junk", std::vector<uint8_t>(240)}, {"data", data}}),
         false},
        {"an odd chunk with its pad byte",
         testsupport::BuildRiff("WAVE",
                                {{"junk", std::vector<uint8_t>(3)}, {"fmt ", fmt}, {"data", data}}),
         false},
        {"format after the data", testsupport::BuildRiff("WAVE", {{"data", data}, {"fmt ", fmt}}),
         false},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), false},
        {"a rate the segments cannot hold",
         testsupport::BuildRiff(
             "WAVE",
             {{"fmt ", testsupport::WaveFormatRecord(1, 2, 48000, 192000, 4, 16)}, {"data", data}}),
         false},
        {"a chunk claiming more than the file",
         testsupport::BuildRiff(
             "WAVE", {{"fmt ", fmt}, C("junk", {1, 2, 3, 4}, 0x7FFFFFF0u), {"data", data}}),
         false},
    };
    // Each case gets its own Files, and s.open must agree with the return value.
    for (const auto& c : cases) {
        Files f;
        f.Add("voice\\v.wav", c.file);
        StreamSource s;
        EXPECT_EQ(OpenStreamSource(s, "v.wav", false, false) != 0, c.opens) << c.what;
        EXPECT_EQ(s.open, c.opens) << c.what;
    }
}

// The source trusts the file over the chunk header: data_size is the bytes actually present and
// length is their duration in ms, 176,400 bytes giving 1,000.
TEST(StreamSource, WavDataCutToTheFileAndLengthCoveringIt) {
    Files f;
    // The data chunk claims a minute but holds one second.
    const auto bytes = testsupport::SampleBytes(testsupport::Tone(44100, 2, 44100, 440, 8000));
    f.Add("bgm\\m.wav",
          testsupport::BuildRiff(
              "WAVE", {{"fmt ", testsupport::WaveFormatRecord(1, 2, 44100, 176400, 4, 16)},
                       testsupport::RiffChunkFixture("data", bytes, 176400 * 60)}));
    StreamSource s;
    // The first flag looks under bgm; the second asks for looping.
    ASSERT_NE(OpenStreamSource(s, "m.wav", true, true), 0u);
    EXPECT_EQ(s.data_size, bytes.size());
    EXPECT_EQ(s.length, 1000u);
    // Looping, the second wraps round to its start.
    const auto seg = Segment(s);
    std::vector<int16_t> once(bytes.size() / 2);
    std::memcpy(once.data(), bytes.data(), bytes.size());
    // One segment is longer than the one-second file, so sample i repeats sample i modulo the
    // file's length.
    for (size_t i = 0; i < kSegmentSamples; ++i) ASSERT_EQ(seg[i], once[i % once.size()]) << i;
}

TEST(StreamSource, PlainNamesFallBackAsTheTableSays) {
    // 4,000 zero bytes are 1,000 silent stereo frames.
    const auto wav = testsupport::PcmWav(2, 44100, 16, std::vector<uint8_t>(4000, 0));
    const auto ogg = EncodeOggVorbis(Tone(4410, 2, 44100, 300, 5000), 2, 44100);
    const std::string long_name(65, 'a');
    const struct {
        const char* what;
        std::string name;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        int32_t kind;
    } cases[] = {
        {"only abc.wav", "abc", {{"abc.wav", wav}}, kSourceWav},
        {"only abc, no extension", "abc", {{"abc", wav}}, kSourceWav},
        {"abc.ogg", "abc", {{"abc.ogg", ogg}, {"abc.wav", wav}}, kSourceOgg},
        {"an Ogg name holding a WAV file", "x.ogg", {{"x.ogg", wav}}, kSourceWav},
        {"an upper-case Ogg name", "x.OGG", {{"x.OGG", ogg}}, kSourceOgg},
        {"an Ogg rate the segments cannot hold",
         "r",
         {{"r.ogg", EncodeOggVorbis(Tone(4800, 2, 48000, 300, 5000), 2, 48000)}},
         kSourceClosed},
        {"a .wav name", "n.wav", {{"n.wav", wav}}, kSourceWav},
        {"a .wav name given an Ogg first",
         "n.wav",
         {{"n.wav.ogg", ogg}, {"n.wav", wav}},
         kSourceOgg},
        {"nothing", "abc", {}, kSourceClosed},
        {"an empty file", "abc", {{"abc.wav", {}}}, kSourceClosed},
        {"damaged under every name",
         "abc",
         {{"abc.ogg", std::vector<uint8_t>(300, 7)}},
         kSourceClosed},
        {"a name of 65 characters", long_name, {{long_name + ".wav", wav}}, kSourceClosed},
    };
    for (const auto& c : cases) {
        Files f;
        for (const auto& [name, bytes] : c.files) f.Add("voice\\" + name, bytes);
        StreamSource s;
        // The return value is not checked here; kind and open tell the outcome.
        OpenStreamSource(s, c.name.c_str(), false, false);
        EXPECT_EQ(s.kind, c.kind) << c.what;
        EXPECT_EQ(s.open, c.kind != kSourceClosed) << c.what;
    }
}

// Encodes three tone parts and registers a BGM.ini entry "Song" that uses them, plus a copy
// "broken" whose loop part has no file.
struct OggParts {
    Files f;
    std::vector<int16_t> intro, loop, outro;

    OggParts() {
        intro = Add("in.ogg", Tone(30000, 2, 44100, 300, 9000));
        loop = Add("lp.ogg", Tone(50000, 2, 44100, 500, 9000));
        outro = Add("out.ogg", Tone(20000, 2, 44100, 700, 9000));
        BgmIniEntry e;
        e.name = "Song";
        e.is_ogg = true;
        // With lcount 2 and no looping, the test below expects the loop part to play three times.
        e.lcount = 2;
        e.ogg_intro_src = "in.ogg";
        e.ogg_loop_src = "lp.ogg";
        e.ogg_outro_src = "out.ogg";
        BgmIniEntry missing = e;
        missing.name = "broken";
        missing.ogg_loop_src = "none.ogg";
        SetBgmIniText(std::make_shared<const std::string>(testsupport::BgmIniText({e, missing})));
    }
    std::vector<int16_t> Add(const std::string& name, const std::vector<int16_t>& samples) {
        // The encoder is lossy, so the expected samples are this file decoded again, not the tone
        // that went in.
        auto file = EncodeOggVorbis(samples, 2, 44100);
        auto decoded = testsupport::DecodeOggVorbis(file);
        f.Add("bgm\\" + name, std::move(file));
        return decoded;
    }
};

TEST(StreamSource, MultiPartEntryPlaysIntroLoopPassesAndOutro) {
    OggParts parts;
    StreamSource s;
    // The third argument false makes the entry play once through to its outro.
    ASSERT_NE(OpenStreamSource(s, "song", true, false), 0u);  // the section name folds case
    EXPECT_FALSE(s.looping);
    EXPECT_EQ(s.kind, kSourceOgg);
    auto ms = [](const std::vector<int16_t>& v) {
        // Milliseconds rounded up: 30,000 frames give (30,000,000 + 44,099) / 44,100 = 681.
        return uint32_t((v.size() / 2 * 1000 + 44099) / 44100);
    };
    // Each part is rounded on its own before the sum.
    EXPECT_EQ(s.length, ms(parts.intro) + 3 * ms(parts.loop) + ms(parts.outro));
    std::vector<int16_t> expect = parts.intro;
    for (int i = 0; i < 3; ++i) expect.insert(expect.end(), parts.loop.begin(), parts.loop.end());
    expect.insert(expect.end(), parts.outro.begin(), parts.outro.end());
    // Five segments outlast the whole entry, so the rest must be silence.
    const auto got = Segments(s, 5);
    ASSERT_GT(got.size(), expect.size());
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), got.begin()));
    EXPECT_TRUE(
        std::all_of(got.begin() + expect.size(), got.end(), [](int16_t v) { return v == 0; }));
}

TEST(StreamSource, MultiPartEntryLoopedNeverReachesItsOutro) {
    OggParts parts;
    StreamSource s;
    ASSERT_NE(OpenStreamSource(s, "Song", true, true), 0u);
    EXPECT_TRUE(s.looping);
    std::vector<int16_t> expect = parts.intro;
    // Looping, the intro is followed by loop passes without end, so enough are appended to cover
    // six segments.
    while (expect.size() < 6 * kSegmentSamples) {
        expect.insert(expect.end(), parts.loop.begin(), parts.loop.end());
    }
    expect.resize(6 * kSegmentSamples);
    EXPECT_EQ(Segments(s, 6), expect);

    // An entry whose parts do not open fails; it is not taken as a file name.
    parts.f.Add("bgm\\broken.ogg", EncodeOggVorbis(Tone(4410, 2, 44100, 300, 5000), 2, 44100));
    StreamSource broken;
    EXPECT_EQ(OpenStreamSource(broken, "broken", true, true), 0u);
    EXPECT_FALSE(broken.open);
}

// Each frame's samples hold its own index, so the left sample tells which frame played; the cast
// to int16_t wraps the same way on both sides of the comparison.
TEST(StreamSource, WavEntryPlaysFromStartToEndThenLoopsFromItsLoopPoint) {
    Files f;
    std::vector<int16_t> ramp(2 * 60000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i / 2);
    f.Add("bgm\\wave.wav", testsupport::PcmWav(2, 44100, 16, testsupport::SampleBytes(ramp)));
    // The size of the header PcmWav writes before the samples; entry points are byte offsets in
    // the file, 4 bytes a frame.
    const uint32_t header = 44;
    auto offset = [&](int frame) { return int(header + frame * 4); };
    BgmIniEntry e;
    e.name = "w";
    e.src = "wave";  // found as wave.wav
    e.start = offset(1000);
    e.loop = offset(20000);
    e.end = offset(50000);
    // A section that does not parse (a key without '=') counts as no entry.
    SetBgmIniText(
        std::make_shared<const std::string>(testsupport::BgmIniText({e}) + "[wave]\r\nsrc\r\n"));
    StreamSource s;
    ASSERT_NE(OpenStreamSource(s, "w", true, true), 0u);
    const auto got = Segments(s, 2);
    std::vector<int> frames;
    for (int fr = 1000; fr < 50000; ++fr) frames.push_back(fr);
    while (frames.size() < got.size() / 2) {
        for (int fr = 20000; fr < 50000; ++fr) frames.push_back(fr);
    }
    for (size_t i = 0; i < got.size() / 2; ++i)
        ASSERT_EQ(got[2 * i], static_cast<int16_t>(frames[i])) << i;

    StreamSource plain;
    ASSERT_NE(OpenStreamSource(plain, "wave", true, false), 0u);
    // A plain file has no loop end.
    EXPECT_EQ(plain.loop_end, 0u);
    EXPECT_EQ(plain.length, 1361u);  // 60000 frames, rounded to the nearest ms
}

// An entry plays only the data chunk: points past its end stop at it (the chunk after it is
// no sound), and an entry with a start but no loop point wraps to its start and plays to the
// chunk's end, not as many bytes further as the start lies into the chunk.
TEST(StreamSource, WavEntryPointsKeepToTheDataChunk) {
    struct Case {
        int start, loop, end;  // frames; the points are their byte offsets in the file
        std::vector<std::pair<int, int>> runs;  // the frames played, the last run repeated
    };
    // The runs are frame ranges, end excluded; the last run repeats for as long as the output
    // lasts.
    const Case cases[] = {
        {1000, 0, 50000, {{1000, 50000}, {1000, 60000}}},
        {1000, 20000, 70000, {{1000, 60000}, {20000, 60000}}},
        {0, 0, 60000, {{0, 60000}}},  // the end counted from the data's start, as a start of 0
    };
    for (const Case& c : cases) {
        Files f;
        std::vector<int16_t> ramp(2 * 60000);
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i / 2);
        std::vector<uint8_t> file =
            testsupport::PcmWav(2, 44100, 16, testsupport::SampleBytes(ramp));
        // A chunk header after the data, followed by 0x4000 bytes of 0x7E, so any playback past
        // the data chunk would put non-ramp samples into the output.
        const std::vector<uint8_t> trailer = {'L', 'I', 'S', 'T', 0x00, 0x40, 0x00, 0x00};
        file.insert(file.end(), trailer.begin(), trailer.end());
        file.resize(file.size() + 0x4000, 0x7E);
        f.Add("bgm\\wave.wav", std::move(file));
        const int header = 44;
        BgmIniEntry e;
        e.name = "w";
        e.src = "wave";
        // An unset point is 0, not the header offset, so a frame of 0 maps to 0.
        e.start = c.start != 0 ? header + c.start * 4 : 0;
        e.loop = c.loop != 0 ? header + c.loop * 4 : 0;
        e.end = header + c.end * 4;
        SetBgmIniText(std::make_shared<const std::string>(testsupport::BgmIniText({e})));
        StreamSource s;
        ASSERT_NE(OpenStreamSource(s, "w", true, true), 0u);
        const auto got = Segments(s, 2);
        std::vector<int> frames;
        // r steps through the runs once and then stays on the last, appending until there are as
        // many frames as were rendered.
        for (size_t r = 0; frames.size() < got.size() / 2; r = std::min(r + 1, c.runs.size() - 1)) {
            for (int fr = c.runs[r].first; fr < c.runs[r].second; ++fr) frames.push_back(fr);
        }
        for (size_t i = 0; i < got.size() / 2; ++i)
            ASSERT_EQ(got[2 * i], static_cast<int16_t>(frames[i])) << c.start << " " << i;
    }
}

// Two mono 22,050 Hz Ogg voices are read as one list; the WAV voice is used only by the failing
// cases.
TEST(StreamSource, VoiceListsAreOggFilesBackToBack) {
    Files f;
    const auto a = EncodeOggVorbis(Tone(11025, 1, 22050, 300, 8000), 1, 22050);
    const auto b = EncodeOggVorbis(Tone(5000, 1, 22050, 600, 8000), 1, 22050);
    f.Add("voice\\a.ogg", a);
    f.Add("voice\\b.ogg", b);
    f.Add("voice\\w.wav", testsupport::PcmWav(1, 22050, 16, std::vector<uint8_t>(400)));
    LVNameList list;
    list.count = 2;
    list.names[0] = "a";
    list.names[1] = "b";
    StreamSource s;
    ASSERT_NE(OpenLVList(s, list), 0u);
    EXPECT_EQ(s.kind, kSourceOggList);
    // The source keeps its native format; the conversion happens when a segment is filled.
    EXPECT_TRUE(s.mono);
    EXPECT_EQ(s.rate, 22050u);
    std::vector<int16_t> mono = testsupport::DecodeOggVorbis(a);
    const auto second = testsupport::DecodeOggVorbis(b);
    mono.insert(mono.end(), second.begin(), second.end());
    const auto seg = Segment(s);
    for (size_t i = 0; i < mono.size(); ++i) {
        // Each mono sample fills four output samples: both sides of a frame, and two frames for
        // the doubled rate.
        for (int k = 0; k < 4; ++k) ASSERT_EQ(seg[4 * i + k], mono[i]) << i;
    }

    // Each of these lists fails as a whole, even when some of its names would open.
    const struct {
        const char* what;
        LVNameList list;
    } failing[] = {
        {"a missing name", {2, {"a", "none"}}},
        {"a null name", {2, {"a", nullptr}}},
        {"no names", {0, {}}},
        {"a WAV voice: lists are Ogg only", {1, {"w"}}},
    };
    for (const auto& c : failing) {
        StreamSource t;
        EXPECT_EQ(OpenLVList(t, c.list), 0u) << c.what;
        EXPECT_FALSE(t.open) << c.what;
    }
    // A count past 16 plays the first 16 names.
    LVNameList many;
    many.count = 40;
    // Every element of names is set, though only the first MAX_LV_LIST are read.
    for (auto& name : many.names) name = "a";
    StreamSource t;
    EXPECT_NE(OpenLVList(t, many), 0u);
    EXPECT_EQ(t.ogg_list_reader->Count(), MAX_LV_LIST);
}

}  // namespace
}  // namespace engine
