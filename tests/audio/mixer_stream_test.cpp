// Streams fed while they play (a movie's sound), mixed with the sound buffers through the
// capture output.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/sound_device.h"

namespace platform {
namespace {

struct Rig {
    CaptureAudioOutput* capture = nullptr;
    std::unique_ptr<SoundDevice> device;

    Rig() {
        auto out = std::make_unique<CaptureAudioOutput>();
        capture = out.get();
        device = SoundDevice::CreateWithOutput(std::move(out));
    }
};

// Frames whose left sample counts up from `first` and whose right one is its negative.
std::vector<int16_t> Counting(int16_t first, size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(first + static_cast<int16_t>(i));
        s[2 * i + 1] = static_cast<int16_t>(-s[2 * i]);
    }
    return s;
}

// The stream waits until it holds its prebuffer, then plays its frames in order; once it runs
// dry it falls silent and waits for a prebuffer again; a full stream drops what does not fit.
TEST(MixerStreamTest, PlaysItsFramesInOrderAfterGatheringThem) {
    Rig rig;
    MixerStream stream(rig.device->OutputMixer(), kStreamPrebufferFrames + 100);
    const size_t short_of = kStreamPrebufferFrames - 1;
    ASSERT_EQ(stream.Write(Counting(1, short_of).data(), short_of), short_of);
    std::vector<int16_t> out = rig.capture->Render(64);
    EXPECT_EQ(out, std::vector<int16_t>(128, 0)) << "played before its prebuffer was there";

    ASSERT_EQ(stream.Write(Counting(static_cast<int16_t>(1 + short_of), 200).data(), 200), 101u)
        << "a full stream takes what fits";
    out = rig.capture->Render(kStreamPrebufferFrames + 150);
    std::vector<int16_t> played = Counting(1, kStreamPrebufferFrames + 100);
    played.resize(out.size(), 0);
    EXPECT_EQ(out, played) << "its frames in order, then silence";
    EXPECT_EQ(stream.QueuedFrames(), 0u);

    // Dry: a few frames alone do not start it again.
    stream.Write(Counting(5, 10).data(), 10);
    out = rig.capture->Render(20);
    EXPECT_EQ(out, std::vector<int16_t>(40, 0));
    stream.Clear();
    EXPECT_EQ(stream.QueuedFrames(), 0u);
}

// The stream's volume is in hundredths of a decibel, like a buffer's, and it is mixed with
// the buffers; a stream taken out is no longer heard.
TEST(MixerStreamTest, IsMixedAtItsVolume) {
    Rig rig;
    const std::vector<int16_t> loud(kStreamPrebufferFrames * 2, 10000);
    {
        MixerStream stream(rig.device->OutputMixer(), kStreamPrebufferFrames);
        const struct {
            int32_t centibels;
            int16_t heard;
        } cases[] = {{0, 10000}, {-602, 5000}, {-10000, 0}, {-20000, 0}, {500, 10000}};
        for (const auto& c : cases) {
            stream.SetVolume(c.centibels);
            stream.Write(loud.data(), kStreamPrebufferFrames);
            const std::vector<int16_t> out = rig.capture->Render(kStreamPrebufferFrames);
            EXPECT_NEAR(out[0], c.heard, 2) << c.centibels;
            EXPECT_NEAR(out[1], c.heard, 2) << c.centibels;
        }
        stream.Write(loud.data(), kStreamPrebufferFrames);
    }
    EXPECT_EQ(rig.capture->Render(8), std::vector<int16_t>(16, 0));
}

}  // namespace
}  // namespace platform
