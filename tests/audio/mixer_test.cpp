// The mixer and its sound buffers, driven through the capture output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/os/event.h"

namespace platform {
namespace {

// Buffers created with these flags accept SetVolume, SetPan and SetNotificationPositions. A buffer
// created with flags 0, as in the refusal test, answers those calls with kSoundControlUnavailable.
constexpr uint32_t kAllControls = 0xC1C8;  // the flags the sound thread creates buffers with

// Builds a device on a capture output, so that mixed frames come only from explicit Render calls
// and not from a clock. It also keeps a raw pointer to the output so the tests can call Render on
// it.
struct Rig {
    CaptureAudioOutput* capture = nullptr;
    std::unique_ptr<SoundDevice> device;

    Rig() {
        auto out = std::make_unique<CaptureAudioOutput>();
        // The raw pointer must be taken before the move below, because after std::move the
        // unique_ptr out is empty.
        capture = out.get();
        device = SoundDevice::CreateWithOutput(std::move(out));
    }

    // Uses EXPECT_EQ rather than ASSERT_EQ because gtest's ASSERT macros only compile in functions
    // returning void. If creation fails, the caller gets whatever b holds and fails later at its
    // first use.
    std::unique_ptr<SoundBuffer> Buffer(const WaveFormat& f, uint32_t bytes,
                                        uint32_t flags = kAllControls) {
        std::unique_ptr<SoundBuffer> b;
        EXPECT_EQ(device->CreateSoundBuffer(flags, bytes, f, &b), kSoundOk);
        return b;
    }
};

WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    return MakePcmFormat(channels, rate, bits);
}

// Lock hands back up to two regions. When offset + n runs past the buffer's end, the first region
// ends at the end and the second starts at the buffer's beginning, so the source continues at
// bytes + n1. For example, 500 bytes at 800 in a 1000-byte buffer give 200 bytes, then 300, as the
// Lock test checks.
void Write(SoundBuffer& b, uint32_t offset, const void* bytes, uint32_t n) {
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b.Lock(offset, n, &p1, &n1, &p2, &n2, 0), kSoundOk);
    std::memcpy(p1, bytes, n1);
    if (n2 != 0) std::memcpy(p2, static_cast<const uint8_t*>(bytes) + n1, n2);
    ASSERT_EQ(b.Unlock(p1, n1, p2, n2), kSoundOk);
}

void Write16(SoundBuffer& b, const std::vector<int16_t>& samples) {
    // The byte count is two per int16_t, written from offset 0, so the samples must fit within the
    // buffer's size or Lock refuses the range.
    Write(b, 0, samples.data(), static_cast<uint32_t>(samples.size() * 2));
}

// Stereo ramp: left = i * 7 wrapped into 15 bits, right = -left.
std::vector<int16_t> StereoRamp(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // The 0x7FFF mask keeps left between 0 and 32767, so its negation always fits in int16_t.
        // For example, i = 5000 gives 35000 & 0x7FFF = 2232.
        s[2 * i] = static_cast<int16_t>((i * 7) & 0x7FFF);
        s[2 * i + 1] = static_cast<int16_t>(-s[2 * i]);
    }
    return s;
}

TEST(Mixer, SixteenBitStereoAtOutputRateIsCopiedExactly) {
    Rig rig;
    const auto ramp = StereoRamp(1000);
    // 4000 bytes is exactly the ramp's 1000 frames of 4 bytes. At 44100 Hz, 16-bit stereo, the
    // rendered samples must equal the written ones with no conversion.
    auto b = rig.Buffer(Pcm(2, 44100, 16), 4000);
    Write16(*b, ramp);
    ASSERT_EQ(b->Play(0, 0, 0), kSoundOk);
    EXPECT_EQ(rig.capture->Render(1000), ramp);
}

TEST(Mixer, EightBitMonoIsCenteredAndDuplicated) {
    Rig rig;
    const std::vector<uint8_t> bytes = {0x80, 0x00, 0xFF, 0x81, 0x7F, 0x80, 0x80, 0x80};
    auto b = rig.Buffer(Pcm(1, 44100, 8), 8);
    Write(*b, 0, bytes.data(), 8);
    b->Play(0, 0, 0);
    const auto out = rig.capture->Render(8);
    // Each unsigned byte v becomes (v - 128) * 256: 0x80 gives 0, 0x00 gives -32768, 0xFF gives
    // 32512, 0x81 gives 256 and 0x7F gives -256. The single channel is written to both output
    // channels.
    const std::vector<int16_t> expect_left = {0, -32768, 32512, 256, -256, 0, 0, 0};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(out[2 * i], expect_left[i]) << i;
        EXPECT_EQ(out[2 * i + 1], expect_left[i]) << i;
    }
}

TEST(Mixer, LowerRatesAreResampledByLinearInterpolation) {
    struct Case {
        WaveFormat format;
        std::vector<uint8_t> bytes;
        std::vector<int32_t> source;  // mono samples the bytes hold, as the mixer reads them
    };
    std::vector<Case> cases;
    {
        std::vector<int16_t> s = {0, 1000, -3001, 32767, -32768, 5};
        Case c{Pcm(1, 22050, 16), {}, {}};
        c.bytes.resize(s.size() * 2);
        std::memcpy(c.bytes.data(), s.data(), c.bytes.size());
        c.source.assign(s.begin(), s.end());
        cases.push_back(c);
    }
    {
        Case c{Pcm(1, 22050, 8), {0x80, 0x90, 0x00, 0xFF, 0x81, 0x80}, {}};
        // This is the same centring as the 8-bit mono test, so 0x90 reads as 16 * 256 = 4096.
        for (uint8_t v : c.bytes) c.source.push_back((v - 128) * 256);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        Rig rig;
        auto b = rig.Buffer(c.format, static_cast<uint32_t>(c.bytes.size()));
        Write(*b, 0, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        // Looping so that the half-way sample after the last frame interpolates towards the first
        // frame instead of ending.
        b->Play(0, 0, kPlayLooping);
        const size_t n = c.source.size();
        // A 22050 Hz source played at 44100 Hz advances half a source frame per output frame. So
        // 2n output frames cover the n source frames once, and out holds 4n samples: 4k is the
        // left sample of source frame k, 4k + 2 the left sample half-way to the next.
        const auto out = rig.capture->Render(2 * n);
        for (size_t k = 0; k < n; ++k) {
            const int32_t a = c.source[k];
            const int32_t next = c.source[(k + 1) % n];  // looping: the last leads to the first
            EXPECT_EQ(out[4 * k], a) << "bits " << c.format.bits_per_sample << " frame " << k;
            // Half-way in 16.16 fixed point. For a = 0 and next = 1000 the value is (1000 * 32768)
            // >> 16 = 500. For a = 1000 and next = -3001 it is 1000 + ((-4001 * 32768) >> 16) =
            // 1000 - 2001 = -1001, since the arithmetic shift rounds towards minus infinity. The
            // product fits in int32_t because 65535 * 32768 stays below 2^31.
            EXPECT_EQ(out[4 * k + 2], a + (((next - a) * 0x8000) >> 16))
                << "bits " << c.format.bits_per_sample << " half after " << k;
            EXPECT_EQ(out[4 * k + 1], out[4 * k]);
        }
    }
}

// Each channel of a stereo buffer is interpolated towards its own next sample; after the last
// frame a looping buffer leads back to its first frame, a one-shot holds its last.
TEST(Mixer, ResampledStereoInterpolatesEachChannelAndEndsAsTheBufferPlays) {
    const std::vector<int32_t> left = {1000, -2000, 3000, 32767, -32768, 12345};
    const std::vector<int32_t> right = {-7000, 500, 20000, -32768, 100, -30000};
    const size_t n = left.size();
    std::vector<int16_t> samples;
    for (size_t k = 0; k < n; ++k) {
        samples.push_back(static_cast<int16_t>(left[k]));
        samples.push_back(static_cast<int16_t>(right[k]));
    }
    // An example at the range's edges: from 32767 to -32768 the step is (-65535 * 32768) >> 16 =
    // -32768, giving -1.
    auto half_way = [](int32_t a, int32_t b) { return a + (((b - a) * 0x8000) >> 16); };
    for (const bool looping : {false, true}) {
        Rig rig;
        auto b = rig.Buffer(Pcm(2, 22050, 16), static_cast<uint32_t>(n * 4));
        Write16(*b, samples);
        b->Play(0, 0, looping ? kPlayLooping : 0);
        // Two frames beyond the 2n that cover the buffer, to see what follows its end.
        const auto out = rig.capture->Render(2 * n + 2);
        for (size_t k = 0; k < n; ++k) {
            // At the last frame, a one-shot interpolates towards itself, so its half-way sample
            // equals its last sample. A looping buffer moves towards frame 0 instead.
            const size_t next = k + 1 < n ? k + 1 : (looping ? 0 : k);
            EXPECT_EQ(out[4 * k], left[k]) << looping << " frame " << k;
            EXPECT_EQ(out[4 * k + 1], right[k]) << looping << " frame " << k;
            EXPECT_EQ(out[4 * k + 2], half_way(left[k], left[next]))
                << looping << " left after " << k;
            EXPECT_EQ(out[4 * k + 3], half_way(right[k], right[next]))
                << looping << " right after " << k;
        }
        // Then the one-shot is silent and the looping buffer starts again.
        EXPECT_EQ(out[4 * n], looping ? left[0] : 0);
        EXPECT_EQ(out[4 * n + 1], looping ? right[0] : 0);
    }
}

// The mix is rounded to the nearest sample, not cut towards zero.
TEST(Mixer, TheMixIsRoundedToTheNearestSample) {
    struct Case {
        int16_t sample;
        int32_t volume;
        int16_t expect;
    } cases[] = {
        {1999, -2000, 200},    // 199.9
        {-1999, -2000, -200},  // -199.9
        {1001, -2000, 100},    // 100.1
        {-1001, -2000, -100},  // -100.1
    };
    // -2000 hundredths of a decibel is a factor of exactly 0.1. So 1999 gives 199.9, which must
    // come out as 200, where cutting towards zero would give 199. The buffer's 40 bytes are 10
    // frames and it loops, so Render(2) never reaches its end; out[3] is frame 1's right sample.
    for (const Case& c : cases) {
        Rig rig;
        auto b = rig.Buffer(Pcm(2, 44100, 16), 40);
        Write16(*b, std::vector<int16_t>(20, c.sample));
        ASSERT_EQ(b->SetVolume(c.volume), kSoundOk);
        b->Play(0, 0, kPlayLooping);
        const auto out = rig.capture->Render(2);
        EXPECT_EQ(out[0], c.expect) << c.sample << " at " << c.volume;
        EXPECT_EQ(out[3], c.expect) << c.sample << " at " << c.volume;
    }
}

TEST(Mixer, VolumeAndPanFollowTheDecibelCurve) {
    struct Case {
        int32_t volume, pan;
        double left, right;  // expected factors
    };
    // The engine turns linear volumes v into 2000 * log10(v / 10000) hundredths of a decibel,
    // so -602 must sound at half level, -1204 at a quarter, and so on.
    const double half = std::pow(10.0, -602 / 2000.0);
    // Pan attenuates one side only: a positive pan lowers the left channel by its own decibel
    // amount, a negative pan the right. Volume and pan factors multiply, as the last case shows.
    // -10000 gives exact silence rather than 10^-5.
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-602, 0, half, half},
        {-1204, 0, 0.25, 0.25},
        {-2000, 0, 0.1, 0.1},
        {-8000, 0, 0.0001, 0.0001},
        {-9999, 0, std::pow(10.0, -9999 / 2000.0), std::pow(10.0, -9999 / 2000.0)},
        {-10000, 0, 0.0, 0.0},
        {0, 602, half, 1.0},
        {0, -602, 1.0, half},
        {0, 10000, 0.0, 1.0},
        {0, -10000, 1.0, 0.0},
        {0, 10, std::pow(10.0, -10 / 2000.0), 1.0},
        {0, -100, 1.0, std::pow(10.0, -100 / 2000.0)},
        {-602, 100, half * std::pow(10.0, -100 / 2000.0), half},
    };
    constexpr int16_t kLevel = 20000;
    for (const Case& c : cases) {
        Rig rig;
        auto b = rig.Buffer(Pcm(2, 44100, 16), 400);
        Write16(*b, std::vector<int16_t>(200, kLevel));
        ASSERT_EQ(b->SetVolume(c.volume), kSoundOk);
        ASSERT_EQ(b->SetPan(c.pan), kSoundOk);
        // 1 is a volume SetVolume refuses, so a getter that wrote nothing shows up as a mismatch
        // instead of passing by chance.
        int32_t v = 1, p = 1;
        b->GetVolume(&v);
        b->GetPan(&p);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(p, c.pan);
        b->Play(0, 0, kPlayLooping);
        const auto out = rig.capture->Render(50);
        // Samples 20 and 21 are frame 10's left and right. A tolerance of one sample allows for
        // rounding, e.g. 20000 * 0.0001 = 2.
        EXPECT_NEAR(out[20], kLevel * c.left, 1.0) << c.volume << " / " << c.pan;
        EXPECT_NEAR(out[21], kLevel * c.right, 1.0) << c.volume << " / " << c.pan;
    }
}

TEST(Mixer, VolumeAndPanOutsideTheirRangeOrWithoutTheControlAreRefused) {
    Rig rig;
    auto b = rig.Buffer(Pcm(2, 44100, 16), 400);
    // Volume is accepted only from -10000 to 0 and pan only from -10000 to 10000. A step past
    // either end is an invalid parameter, not clamped.
    EXPECT_EQ(b->SetVolume(1), kSoundInvalidParam);
    EXPECT_EQ(b->SetVolume(-10001), kSoundInvalidParam);
    EXPECT_EQ(b->SetPan(10001), kSoundInvalidParam);
    auto plain = rig.Buffer(Pcm(2, 44100, 16), 400, 0);
    EXPECT_EQ(plain->SetVolume(-100), kSoundControlUnavailable);
    EXPECT_EQ(plain->SetPan(100), kSoundControlUnavailable);
    Event e;
    NotifyPosition n{0, &e};
    EXPECT_EQ(plain->SetNotificationPositions({&n, 1}), kSoundControlUnavailable);
}

TEST(Mixer, StreamsAreSummedAndClampedToSixteenBits) {
    Rig rig;
    auto a = rig.Buffer(Pcm(2, 44100, 16), 40);
    auto b = rig.Buffer(Pcm(2, 44100, 16), 40);
    Write16(*a, std::vector<int16_t>(20, 30000));
    Write16(*b, {1000, -1000, 30000, -30000, 1000, -1000, 1000, -1000, 1000, -1000});
    a->Play(0, 0, kPlayLooping);
    b->Play(0, 0, kPlayLooping);
    const auto out = rig.capture->Render(2);
    // Frame 0 is 30000 + 1000 and 30000 - 1000. In frame 1 the left sum 30000 + 30000 = 60000 is
    // clamped to 32767, while the right 30000 - 30000 = 0 is unaffected.
    EXPECT_EQ(out[0], 31000);
    EXPECT_EQ(out[1], 29000);
    EXPECT_EQ(out[2], 32767);
    EXPECT_EQ(out[3], 0);
}

TEST(Mixer, NotificationsFireForOffsetsCrossedAcrossTheWrap) {
    Rig rig;
    // 4000 frames of 4 bytes; events at a quarter, half and the start, and one at the stop.
    auto b = rig.Buffer(Pcm(2, 44100, 16), 16000);
    Event quarter, half, start, stop;
    const NotifyPosition n[] = {
        {4000, &quarter}, {8000, &half}, {0, &start}, {kNotifyOffsetStop, &stop}};
    ASSERT_EQ(b->SetNotificationPositions(n), kSoundOk);
    // Byte 12000 is frame 3000. Rendering 2000 frames moves 8000 bytes, wrapping past 16000 to
    // 4000, so offsets 0 and 4000 are crossed but 8000 is not.
    ASSERT_EQ(b->SetCurrentPosition(12000), kSoundOk);
    ASSERT_EQ(b->Play(0, 0, kPlayLooping), kSoundOk);

    rig.capture->Render(2000);  // 12000 -> 16000 = 0 -> 4000
    EXPECT_TRUE(start.IsSet());
    EXPECT_TRUE(quarter.IsSet());
    EXPECT_FALSE(half.IsSet());
    EXPECT_FALSE(stop.IsSet());
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 4000u);
    // Reset here so the next checks see only events fired by the later renders.
    start.Reset();
    quarter.Reset();

    rig.capture->Render(999);  // 4000 -> 7996: nothing reached
    EXPECT_FALSE(half.IsSet());
    rig.capture->Render(1);  // reaches 8000
    EXPECT_TRUE(half.IsSet());

    // Set while playing is refused; a stop keeps the cursor and sets the stop event.
    EXPECT_EQ(b->SetNotificationPositions(n), kSoundInvalidCall);
    ASSERT_EQ(b->Stop(), kSoundOk);
    EXPECT_TRUE(stop.IsSet());
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 8000u);
    uint32_t status = 99;
    b->GetStatus(&status);
    // 0 is neither playing nor looping: Stop clears both flags but leaves the cursor where it was.
    EXPECT_EQ(status, 0u);
}

TEST(Mixer, BadNotificationPositionsAreRefused) {
    Rig rig;
    auto b = rig.Buffer(Pcm(2, 44100, 16), 400);
    Event e;
    // 400 is the buffer's size, one past its last valid offset.
    const NotifyPosition outside[] = {{400, &e}};
    const NotifyPosition null_event[] = {{0, nullptr}};
    EXPECT_EQ(b->SetNotificationPositions(outside), kSoundInvalidParam);
    EXPECT_EQ(b->SetNotificationPositions(null_event), kSoundInvalidParam);
}

TEST(Mixer, OneShotBufferStopsAtItsEndAndSetsTheStopEvent) {
    Rig rig;
    const auto ramp = StereoRamp(1000);
    auto b = rig.Buffer(Pcm(2, 44100, 16), 4000);
    Write16(*b, ramp);
    Event stop;
    const NotifyPosition n[] = {{kNotifyOffsetStop, &stop}};
    b->SetNotificationPositions(n);
    b->Play(0, 0, 0);
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, kStatusPlaying);

    // 1500 frames: the first 1000 (2000 samples) are the ramp, and the rest must be silence
    // because the buffer stopped at its end.
    const auto out = rig.capture->Render(1500);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 2000, out.end(), [](int16_t s) { return s == 0; }));
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(stop.IsSet());

    // It plays again from the start.
    b->Play(0, 0, 0);
    // Play after the buffer stopped at its end starts again from frame 0, so the whole ramp plays
    // once more.
    const auto again = rig.capture->Render(1000);
    EXPECT_EQ(again, ramp);
}

TEST(Mixer, LoopingBufferRepeatsAndPlayOnAPlayingBufferOnlyChangesTheFlag) {
    Rig rig;
    const auto ramp = StereoRamp(300);
    auto b = rig.Buffer(Pcm(2, 44100, 16), 1200);
    Write16(*b, ramp);
    b->Play(0, 0, kPlayLooping);
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
    // 750 frames is two and a half passes over the 300-frame ramp, leaving the cursor at frame
    // 150.
    const auto out = rig.capture->Render(750);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], ramp[i % ramp.size()]) << i;

    // Now at frame 150; a second Play without looping neither rewinds nor restarts.
    b->Play(0, 0, 0);
    b->GetStatus(&status);
    EXPECT_EQ(status, kStatusPlaying);
    // 200 frames: the remaining 150 frames, i.e. ramp samples 300 to 599, then 50 frames of
    // silence because looping is now off.
    const auto tail = rig.capture->Render(200);
    EXPECT_TRUE(std::equal(ramp.begin() + 300, ramp.end(), tail.begin()));
    EXPECT_TRUE(std::all_of(tail.begin() + 300, tail.end(), [](int16_t s) { return s == 0; }));
}

TEST(Mixer, LockSplitsARegionThatWrapsAndRefusesBadRanges) {
    Rig rig;
    auto b = rig.Buffer(Pcm(2, 44100, 16), 1000);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(800, 500, &p1, &n1, &p2, &n2, 0), kSoundOk);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(n2, 300u);
    // The wrapped part starts at the buffer's beginning and the first part at byte 800 of it, so
    // they lie 800 bytes apart.
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 800);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), kSoundOk);
    ASSERT_EQ(b->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), kSoundOk);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(p2, nullptr);
    // An offset equal to the size, a length above the size and a length of zero are all refused.
    EXPECT_EQ(b->Lock(1000, 4, &p1, &n1, &p2, &n2, 0), kSoundInvalidParam);
    EXPECT_EQ(b->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), kSoundInvalidParam);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), kSoundInvalidParam);
    EXPECT_EQ(b->SetCurrentPosition(1000), kSoundInvalidParam);
}

TEST(Mixer, BuffersOfImpossibleFormatsOrSizesAreRefused) {
    struct Case {
        const char* what;
        WaveFormat format;
        uint32_t bytes;
    };
    WaveFormat adpcm = Pcm(1, 22050, 16);
    // Tag 2 is refused because buffers take only PCM. Decoding compressed data is left to
    // WaveDecoder.
    adpcm.format_tag = 2;
    WaveFormat bad_align = Pcm(2, 44100, 16);
    // Two bytes does not match the four bytes one frame of 16-bit stereo takes.
    bad_align.block_align = 2;
    const Case cases[] = {
        {"not PCM", adpcm, 1000},
        {"three channels", Pcm(3, 44100, 16), 1200},
        {"no channels", Pcm(0, 44100, 16), 1000},
        {"24 bits", Pcm(2, 44100, 24), 1200},
        {"rate 0", Pcm(2, 0, 16), 1000},
        {"rate above 200 kHz", Pcm(2, 200001, 16), 1000},
        {"block align", bad_align, 1000},
        {"too small", Pcm(1, 44100, 8), 3},
        {"too large", Pcm(1, 44100, 8), 0x10000000},
    };
    Rig rig;
    for (const Case& c : cases) {
        std::unique_ptr<SoundBuffer> b;
        EXPECT_NE(rig.device->CreateSoundBuffer(kAllControls, c.bytes, c.format, &b), kSoundOk)
            << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
    std::unique_ptr<SoundBuffer> b;
    // 4 bytes and 100 Hz are accepted at the small end; 200000 Hz is accepted, 200001 is not.
    EXPECT_EQ(rig.device->CreateSoundBuffer(kAllControls, 4, Pcm(1, 100, 8), &b), kSoundOk);
    EXPECT_EQ(rig.device->CreateSoundBuffer(kAllControls, 4, Pcm(2, 200000, 16), &b), kSoundOk);
}

TEST(Mixer, NewBuffersAreSilentInTheirOwnFormat) {
    Rig rig;
    auto eight = rig.Buffer(Pcm(1, 44100, 8), 100);
    auto sixteen = rig.Buffer(Pcm(2, 44100, 16), 100);
    eight->Play(0, 0, kPlayLooping);
    sixteen->Play(0, 0, kPlayLooping);
    const auto out = rig.capture->Render(64);
    // All zeros proves the 8-bit buffer starts at its centre value. Byte 0 would have rendered as
    // -32768 under the mapping above.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST(Mixer, ReleasedBufferIsNoLongerMixed) {
    Rig rig;
    auto b = rig.Buffer(Pcm(2, 44100, 16), 400);
    Write16(*b, std::vector<int16_t>(200, 1234));
    b->Play(0, 0, kPlayLooping);
    EXPECT_EQ(rig.capture->Render(1)[0], 1234);
    // The buffer is destroyed here, so the next render must no longer read from it.
    b.reset();
    EXPECT_EQ(rig.capture->Render(1)[0], 0);
}

TEST(PrimaryBuffer, ReportsALostOutputAndRestoreOpensTheDefaultOne) {
    CaptureAudioOutput* replacement = nullptr;
    // Installed before Rig is built so that Restore opens this capture output and the test can
    // render from it. It is reset at the end so later tests get the default factory.
    SetAudioOutputFactoryForTesting([&] {
        auto out = std::make_unique<CaptureAudioOutput>();
        replacement = out.get();
        return out;
    });
    Rig rig;
    std::unique_ptr<PrimaryBuffer> primary;
    ASSERT_EQ(rig.device->CreatePrimaryBuffer(&primary), kSoundOk);
    EXPECT_EQ(primary->SetFormat(MakePcm16Format(2, 44100)), kSoundOk);
    uint32_t status = 99;
    primary->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    auto b = rig.Buffer(Pcm(2, 44100, 16), 400);
    Write16(*b, std::vector<int16_t>(200, 77));
    b->Play(0, 0, kPlayLooping);
    rig.capture->SetLost(true);
    primary->GetStatus(&status);
    EXPECT_EQ(status, kStatusBufferLost);
    ASSERT_EQ(primary->Restore(), kSoundOk);
    ASSERT_NE(replacement, nullptr);
    primary->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // The buffers survive and play on the new output.
    EXPECT_EQ(replacement->Render(1)[0], 77);
    SetAudioOutputFactoryForTesting(nullptr);
}

// Real-time outputs: the play cursor moves without anyone rendering by hand.
void ExpectNotificationWithinRealTime(SoundDevice& device) {
    std::unique_ptr<SoundBuffer> b;
    // 0.1 s of sound with an event at its middle.
    ASSERT_EQ(device.CreateSoundBuffer(kAllControls, 17640, MakePcm16Format(2, 44100), &b),
              kSoundOk);
    Event middle;
    // 17640 bytes is 4410 frames of 4 bytes, 0.1 s at 44100 Hz, and byte 8820 is its middle.
    // Nothing renders by hand here, so the event is set only if the output advances on its own.
    const NotifyPosition n[] = {{8820, &middle}};
    ASSERT_EQ(b->SetNotificationPositions(n), kSoundOk);
    b->Play(0, 0, kPlayLooping);
    EXPECT_TRUE(middle.Wait(3000));
}

TEST(AudioOutput, SilentOutputRunsInRealTime) {
    auto device = SoundDevice::CreateWithOutput(MakeSilentAudioOutput());
    EXPECT_TRUE(device->IsSilent());
    ExpectNotificationWithinRealTime(*device);
}

TEST(AudioOutput, DefaultDeviceFallsBackToSilenceWhenNoDeviceOpens) {
    SetAudioOutputFactoryForTesting([] {
        struct Broken : AudioOutput {
            // Start returning false makes SoundDevice::Create fall back to the silent output
            // rather than fail, as the assertions below require.
            bool Start(std::shared_ptr<Mixer>) override { return false; }
            void Stop() override {}
        };
        return std::make_unique<Broken>();
    });
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(SoundDevice::Create(&device), kSoundOk);
    EXPECT_TRUE(device->IsSilent());
    ExpectNotificationWithinRealTime(*device);
    SetAudioOutputFactoryForTesting(nullptr);
}

TEST(AudioOutput, SdlOutputSmoke) {
    // CTest runs this with SDL's dummy driver; on a machine with no driver at all the device
    // falls back to the silent output, and the buffers still move.
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(SoundDevice::Create(&device), kSoundOk);
    ExpectNotificationWithinRealTime(*device);
}

}  // namespace
}  // namespace platform
