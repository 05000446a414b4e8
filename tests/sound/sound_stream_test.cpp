// The streamed channel on its own: volume rule, ducking, fades, pause, mute and the automatic
// stop, with the engine clock faked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_stream.h"
#include "support/sound_thread_rig.h"

namespace engine {
namespace {

using testsupport::Level;
using testsupport::SoundThreadRig;
using testsupport::Wav16;

// A looping music stream of a constant level, playing.
struct PlayingStream {
    SoundThreadRig rig;
    SoundStream& stream = rig.thread->Bgm(1);

    explicit PlayingStream(bool loop = true, size_t frames = 44100) {
        rig.AddFile("bgm\\m.wav", Wav16(2, 44100, Level(frames, 2, 1000)));
        rig.SendName(SM_LOAD_BGM, "m", loop ? 1 : 0);
        rig.Send(SM_START_BGM);
    }
    int32_t BufferVolume() {
        int32_t cb = 1;
        stream.Buffer()->GetVolume(&cb);
        return cb;
    }
    int32_t FastTicks() { return rig.thread->Events().FastTickCount(); }
};

TEST(SoundStream, LinearVolumesBecomeHundredthsOfADecibel) {
    const struct {
        int32_t volume, centibels;
    } cases[] = {{-5, -10000}, {0, -10000},  {1, -8000}, {2, -7397}, {1000, -2000}, {2500, -1204},
                 {5000, -602}, {7500, -249}, {9999, 0},  {10000, 0}, {20000, 0}};
    for (const auto& c : cases) EXPECT_EQ(VolumeToCentibels(c.volume), c.centibels) << c.volume;
    EXPECT_FALSE(SetBufferVolume(nullptr, 5000));
}

TEST(SoundStream, DuckingRampsDownHoldsAndComesBackInFiveTicks) {
    PlayingStream p;
    ASSERT_TRUE(p.stream.IsPlaying());
    // action: D StartStreamDuck, L SetStreamDuckLevel, V a tick with a voice, N one without.
    const struct {
        char action;
        uint32_t ratio;
        int32_t level, state, fast_ticks;
    } steps[] = {
        {'D', 1, 10000, kDuckIdle, 0},        // the level it already has: no ramp, no fast tick
        {'D', 0x30000, 10000, kDuckIdle, 0},  // no denominator: no level, no ducking
        {'D', 2, 10000, kDuckRampDown, 1},
        {'V', 0, 9000, kDuckRampDown, 1},
        {'V', 0, 8000, kDuckRampDown, 1},
        {'V', 0, 7000, kDuckRampDown, 1},
        {'V', 0, 6000, kDuckRampDown, 1},
        {'V', 0, 5000, kDuckHeld, 0},
        {'V', 0, 5000, kDuckHeld, 0},
        {'N', 0, 5000, kDuckRampBack, 1},
        {'N', 0, 6000, kDuckRampBack, 1},
        {'N', 0, 7000, kDuckRampBack, 1},
        // A voice whose level is the one the ramp reached holds it at once.
        {'D', 0x7000A, 7000, kDuckHeld, 0},
        {'N', 0, 7000, kDuckRampBack, 1},
        {'N', 0, 7600, kDuckRampBack, 1},
        // Another level turns the ramp down again from the tick the ramp back had reached.
        {'D', 2, 7600, kDuckRampDown, 1},
        {'V', 0, 6560, kDuckRampDown, 1},
        {'V', 0, 6040, kDuckRampDown, 1},
        {'V', 0, 5520, kDuckRampDown, 1},
        {'V', 0, 5000, kDuckHeld, 0},
        {'L', 4, 2500, kDuckHeld, 0},
        {'N', 0, 2500, kDuckRampBack, 1},
        {'L', 2, 2500, kDuckRampBack, 1},  // the ramp back now starts from 5000
        {'N', 0, 6000, kDuckRampBack, 1},
        {'N', 0, 7000, kDuckRampBack, 1},
        {'N', 0, 8000, kDuckRampBack, 1},
        {'N', 0, 9000, kDuckRampBack, 1},
        {'N', 0, 10000, kDuckIdle, 0},
        // Ratio 3 rounds as the engine's MulDiv does.
        {'D', 3, 10000, kDuckRampDown, 1},
        {'V', 0, 8667, kDuckRampDown, 1},
        {'V', 0, 7333, kDuckRampDown, 1},
        {'V', 0, 6000, kDuckRampDown, 1},
        {'V', 0, 4666, kDuckRampDown, 1},
        // The voice ends in the middle of the ramp down: the way back starts from here.
        {'N', 0, 4666, kDuckRampBack, 1},
    };
    int row = 0;
    for (const auto& s : steps) {
        switch (s.action) {
            case 'D':
                p.stream.StartStreamDuck(s.ratio);
                break;
            case 'L':
                p.stream.SetStreamDuckLevel(s.ratio);
                break;
            default:
                p.stream.UpdateStream(s.action == 'V');
                break;
        }
        EXPECT_EQ(p.stream.DuckLevel(), s.level) << "row " << row;
        EXPECT_EQ(p.stream.DuckStateNow(), s.state) << "row " << row;
        EXPECT_EQ(p.FastTicks(), s.fast_ticks) << "row " << row;
        EXPECT_EQ(p.BufferVolume(), VolumeToCentibels(s.level)) << "row " << row;
        ++row;
    }
}

TEST(SoundStream, FadesFollowTheClockAndASecondFadeOutDoesNotRestart) {
    PlayingStream p;
    p.stream.PlayStream(1000);
    EXPECT_EQ(p.stream.FadeFactor(), 0);
    EXPECT_EQ(p.BufferVolume(), -10000);
    EXPECT_EQ(p.FastTicks(), 1);
    const struct {
        uint32_t at;
        int32_t factor;
    } fade_in[] = {{250, 2500}, {500, 5000}, {999, 9990}, {1000, 10000}};
    uint32_t now = 0;
    for (const auto& f : fade_in) {
        p.rig.clock->Advance(f.at - now);
        now = f.at;
        p.stream.UpdateStream(false);
        EXPECT_EQ(p.stream.FadeFactor(), f.factor) << f.at;
        EXPECT_EQ(p.stream.EffectiveVolume(), f.factor) << f.at;
    }
    EXPECT_EQ(p.FastTicks(), 0);

    p.stream.StopStream(1000);
    p.rig.clock->Advance(400);
    p.stream.UpdateStream(false);
    EXPECT_EQ(p.stream.FadeFactor(), 6000);
    p.stream.StopStream(300);  // changes nothing
    p.rig.clock->Advance(100);
    p.stream.UpdateStream(false);
    EXPECT_EQ(p.stream.FadeFactor(), 5000);
    p.rig.clock->Advance(500);
    p.stream.UpdateStream(false);
    EXPECT_FALSE(p.stream.IsPlaying());
    EXPECT_EQ(p.stream.FadeFactor(), 0);
    EXPECT_EQ(p.FastTicks(), 0);
}

TEST(SoundStream, PauseBitsHoldPlaybackUntilBothAreClear) {
    PlayingStream p;
    platform::SoundBuffer* buffer = p.stream.Buffer();
    auto playing = [&] {
        uint32_t status = 0;
        buffer->GetStatus(&status);
        return (status & platform::kStatusPlaying) != 0;
    };
    p.stream.PauseStream(0, false);  // user pause on
    EXPECT_FALSE(playing());
    p.stream.PauseStream(1, true);  // system pause on
    p.stream.PauseStream(0, true);  // user pause off ("on" is not used by a toggle)
    EXPECT_FALSE(playing());
    EXPECT_EQ(p.stream.PauseBits(), 2u);
    p.stream.PauseStream(1, false);
    EXPECT_TRUE(playing());
    EXPECT_TRUE(p.stream.IsPlaying());
}

TEST(SoundStream, MuteHoldsTheBufferSilentAndUnmuteRewritesTheVolume) {
    PlayingStream p;
    p.stream.SetStreamVolume(5000);
    EXPECT_EQ(p.BufferVolume(), -602);
    p.stream.SetStreamMute(true);
    EXPECT_EQ(p.BufferVolume(), -10000);
    p.stream.Buffer()->SetVolume(-1);  // a second mute writes nothing
    p.stream.SetStreamMute(true);
    EXPECT_EQ(p.BufferVolume(), -1);
    p.stream.SetStreamVolume(2500);  // remembered, not written while muted
    EXPECT_EQ(p.BufferVolume(), -1);
    p.stream.SetStreamMute(false);
    EXPECT_EQ(p.BufferVolume(), -1204);
    p.stream.SetStreamMute(false);
    EXPECT_EQ(p.BufferVolume(), -1204);
}

TEST(SoundStream, ASoundThatDoesNotLoopStopsOnTheFirstTickAfterItsLengthHasPlayed) {
    PlayingStream p(false, 44100);  // 1000 ms, not looping
    p.rig.clock->Advance(1000);
    p.stream.UpdateStream(false);
    EXPECT_TRUE(p.stream.IsPlaying());
    p.rig.clock->Advance(1);
    p.stream.UpdateStream(false);
    EXPECT_FALSE(p.stream.IsPlaying());

    // Time spent paused does not count: a sound paused part-way plays its rest after it
    // resumes, however the user and system pauses overlap.
    p.rig.Send(SM_START_BGM);  // the stream's source is still open
    ASSERT_TRUE(p.stream.IsPlaying());
    p.rig.clock->Advance(600);
    p.stream.PauseStream(0, true);  // user pause on
    p.rig.clock->Advance(1000);
    p.stream.PauseStream(1, true);
    p.rig.clock->Advance(1000);
    p.stream.UpdateStream(false);
    EXPECT_TRUE(p.stream.IsPlaying());  // nothing runs while paused
    p.stream.PauseStream(0, true);      // user pause off, the system pause holds
    p.rig.clock->Advance(1000);
    p.stream.PauseStream(1, false);
    p.stream.UpdateStream(false);
    EXPECT_TRUE(p.stream.IsPlaying());
    p.rig.clock->Advance(400);
    p.stream.UpdateStream(false);
    EXPECT_TRUE(p.stream.IsPlaying());
    p.rig.clock->Advance(1);
    p.stream.UpdateStream(false);
    EXPECT_FALSE(p.stream.IsPlaying());
}

TEST(SoundStream, SegmentWritesNeedAReadyChunk) {
    PlayingStream p;
    // The chunk decoded after the start is written once.
    EXPECT_TRUE(p.stream.IsChunkReady());
    EXPECT_TRUE(p.stream.WriteStreamSegment(1));
    EXPECT_FALSE(p.stream.WriteStreamSegment(1));
    EXPECT_FALSE(p.stream.IsChunkReady());
    // Without a source nothing decodes and nothing plays.
    SoundStream& other = p.rig.thread->Bgm(2);
    EXPECT_FALSE(other.OpenStream("none", false));
    EXPECT_FALSE(other.DecodeStreamChunk());
    EXPECT_FALSE(other.PlayStream(0));
}

}  // namespace
}  // namespace engine
