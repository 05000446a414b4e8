// The sound thread's requests heard on the capture output: music with an intro and a loop,
// cross-fades, ducking under voices, effects in slots, pause and mute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sound/sound_stream.h"
#include "support/gamefiles_text_writers.h"
#include "support/ogg_writer.h"
#include "support/sound_thread_rig.h"

namespace engine {
namespace {

using testsupport::Level;
using testsupport::SoundThreadRig;
using testsupport::Wav16;

constexpr size_t kSecond = 44100;

// The sample a constant level gives through a buffer of the given linear volume.
int Heard(int level, int32_t volume) {
    return static_cast<int>(
        std::nearbyint(level * std::pow(10.0, VolumeToCentibels(volume) / 2000.0)));
}

std::vector<int16_t> StereoRamp(size_t frames, int offset = 0) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(((i + offset) * 3) & 0x3FFF);
        s[2 * i + 1] = static_cast<int16_t>(-s[2 * i]);
    }
    return s;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& v, size_t from_frame, size_t frames) {
    return {v.begin() + 2 * from_frame, v.begin() + 2 * (from_frame + frames)};
}

TEST(SoundThread, SetsUpTwoMusicStreamsAndNineSlots) {
    SoundThreadRig rig;
    EXPECT_EQ(rig.setup_code, 0u);
    EXPECT_EQ(rig.thread->Events().Count(), 6);  // three events per music stream
    EXPECT_EQ(rig.thread->PlayingBgm(), 0);
    EXPECT_EQ(rig.thread->LoadedBgm(), 1);

    SetSoundDeviceFactoryForTesting(
        [](std::unique_ptr<platform::SoundDevice>*) { return platform::kSoundNoDriver; });
    platform::MessageQueue queue;
    SoundThread broken(&queue, {}, nullptr);
    EXPECT_EQ(broken.SetUp(), SOUND_START_ERROR);
}

// The intro runs into the loop part and the loop part into itself without a sample lost,
// doubled or changed, across segment refills.
TEST(SoundThread, MusicIntroThenLoopIsSampleExactAcrossTheSeams) {
    SoundThreadRig rig;
    const auto intro_file =
        testsupport::EncodeOggVorbis(testsupport::Tone(70000, 2, 44100, 330, 9000), 2, 44100);
    const auto loop_file =
        testsupport::EncodeOggVorbis(testsupport::Tone(90000, 2, 44100, 550, 9000), 2, 44100);
    rig.AddFile("bgm\\intro.ogg", intro_file);
    rig.AddFile("bgm\\loop.ogg", loop_file);
    testsupport::BgmIniEntry e;
    e.name = "theme";
    e.is_ogg = true;
    e.ogg_intro_src = "intro.ogg";
    e.ogg_loop_src = "loop.ogg";
    rig.SetBgmIni(testsupport::BgmIniText({e}));
    rig.SendName(SM_LOAD_BGM, "theme", 1);
    rig.Send(SM_START_BGM);
    EXPECT_EQ(rig.thread->PlayingBgm(), 1);

    std::vector<int16_t> expect = testsupport::DecodeOggVorbis(intro_file);
    const auto loop = testsupport::DecodeOggVorbis(loop_file);
    while (expect.size() < 12 * kSecond * 2) expect.insert(expect.end(), loop.begin(), loop.end());
    expect.resize(12 * kSecond * 2);
    const auto heard = rig.Render(12 * kSecond);
    ASSERT_EQ(heard.size(), expect.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], expect[i]) << "frame " << i / 2;
    }
}

TEST(SoundThread, CrossFadeBlendsTheLoadedMusicInAndTheOtherOut) {
    SoundThreadRig rig;
    rig.AddFile("bgm\\a.wav", Wav16(2, 44100, Level(kSecond, 2, 8000)));
    rig.AddFile("bgm\\b.wav", Wav16(2, 44100, Level(kSecond, 2, 4000)));
    rig.SendName(SM_LOAD_BGM, "a", 1);
    rig.Send(SM_START_BGM);
    rig.Run(600);
    rig.SendName(SM_LOAD_BGM, "b", 1);
    EXPECT_EQ(rig.thread->LoadedBgm(), 2);
    rig.Send(SM_CROSSFADE_BGM, 0, 1000);
    EXPECT_EQ(rig.thread->PlayingBgm(), 2);
    SoundStream& a = rig.thread->Bgm(1);
    SoundStream& b = rig.thread->Bgm(2);
    int last_a = 10001;
    for (int tick = 0; tick < 12; ++tick) {
        const auto heard = rig.Run(100);
        // What is heard after the tick is both streams at the volumes the tick wrote.
        const int expect =
            Heard(8000, a.IsPlaying() ? a.EffectiveVolume() : 0) + Heard(4000, b.EffectiveVolume());
        const auto after = rig.Render(10);
        EXPECT_NEAR(after[0], expect, 1) << "tick " << tick;
        if (a.IsPlaying()) {
            EXPECT_LT(a.EffectiveVolume(), last_a);
            last_a = a.EffectiveVolume();
        }
    }
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(b.EffectiveVolume(), 10000);
    EXPECT_EQ(rig.Render(10), Level(10, 2, 4000));
    EXPECT_EQ(rig.thread->Events().FastTickCount(), 0);
}

TEST(SoundThread, MusicDucksUnderAVoiceAndComesBackWhenItEnds) {
    SoundThreadRig rig;
    rig.AddFile("bgm\\m.wav", Wav16(2, 44100, Level(kSecond, 2, 10000)));
    // A silent voice of 1.5 s, so that what is heard is the music alone.
    rig.AddFile("voice\\v.wav", Wav16(1, 22050, Level(33075, 1, 0)));
    rig.SendName(SM_LOAD_BGM, "m", 1);
    rig.Send(SM_START_BGM);
    LVRequest request;
    request.name = "v";
    request.duck_ratio = 2;
    request.id = 4;
    rig.Send(SM_PLAY_LV, reinterpret_cast<uintptr_t>(&request));
    EXPECT_TRUE(rig.answers.lv_started->IsSet());
    EXPECT_EQ(request.length, 1500u);
    ASSERT_EQ(rig.thread->VoiceCount(), 1);

    std::vector<int32_t> levels;
    for (int tick = 0; tick < 30; ++tick) {
        rig.Run(100);
        const int32_t level = rig.thread->Bgm(1).DuckLevel();
        levels.push_back(level);
        EXPECT_NEAR(rig.Render(4)[0], Heard(10000, level), 1) << "tick " << tick;
    }
    // Down in five ticks, held while the voice plays, back in five once it has gone.
    const std::vector<int32_t> down = {9000, 8000, 7000, 6000, 5000, 5000};
    EXPECT_TRUE(std::equal(down.begin(), down.end(), levels.begin()));
    EXPECT_EQ(rig.thread->VoiceCount(), 0);
    EXPECT_EQ(levels.back(), 10000);
    const auto first_up =
        std::find_if(levels.begin() + 5, levels.end(), [](int32_t l) { return l > 5000; });
    ASSERT_NE(first_up, levels.end());
    EXPECT_TRUE(std::equal(first_up, first_up + 5,
                           std::vector<int32_t>{6000, 7000, 8000, 9000, 10000}.begin()));
    EXPECT_FALSE(rig.thread->Bgm(1).HasFastTick());
    // The stream that does not play was told of the voice too; it ducks once it plays.
    EXPECT_EQ(rig.thread->Bgm(2).DuckStateNow(), kDuckRampDown);
}

TEST(SoundThread, VoiceIdsCutTheSpeakersEarlierVoiceAndOnlyIdsOfZeroUpDuck) {
    SoundThreadRig rig;
    rig.AddFile("voice\\v.wav", Wav16(1, 44100, Level(kSecond, 1, 0)));
    rig.AddFile("voice\\a.ogg", testsupport::EncodeOggVorbis(
                                    testsupport::Tone(22050, 1, 22050, 300, 500), 1, 22050));
    auto play = [&](const char* name, int32_t id, uint32_t ratio = 0) {
        LVRequest r;
        r.name = name;
        r.id = id;
        r.duck_ratio = ratio;
        rig.Send(SM_PLAY_LV, reinterpret_cast<uintptr_t>(&r));
        return r.length;
    };
    EXPECT_EQ(play("v", -1), 1000u);
    EXPECT_EQ(play("v", -1), 1000u);
    EXPECT_EQ(rig.thread->VoiceCount(), 2);
    EXPECT_EQ(play("a", 3), 1000u);
    SoundStream* three = rig.thread->VoiceHead();
    EXPECT_EQ(play("v", 3), 1000u);
    EXPECT_EQ(rig.thread->VoiceHead(), three) << "the same stream is reopened";
    EXPECT_EQ(rig.thread->VoiceCount(), 3);
    EXPECT_EQ(play("none", 7, 2), 0u);  // a missing voice: no length, no ducking
    EXPECT_EQ(rig.thread->Bgm(1).DuckStateNow(), kDuckIdle);
    EXPECT_EQ(play("v", -2, 2), 1000u);  // an animation voice
    EXPECT_EQ(rig.thread->VoiceCount(), 4);

    rig.Send(SM_STOP_LV, 0, -1);  // every voice with an id of 0 or more
    rig.Tick();
    ASSERT_EQ(rig.thread->VoiceCount(), 1);
    EXPECT_EQ(rig.thread->VoiceHead()->Id(), -2);
    EXPECT_EQ(play("v", -2), 1000u);
    EXPECT_EQ(rig.thread->VoiceCount(), 1);

    // A list plays its names back to back and answers with their total length.
    LVNameList list{3, {"a", "a", "a"}};
    LVRequest r;
    r.list = &list;
    rig.Send(SM_PLAY_LV_LIST, reinterpret_cast<uintptr_t>(&r));
    EXPECT_EQ(r.length, 3000u);
    LVNameList missing{2, {"a", "none"}};
    r.list = &missing;
    r.length = 0;  // as the caller sets it
    rig.Send(SM_PLAY_LV_LIST, reinterpret_cast<uintptr_t>(&r));
    EXPECT_EQ(r.length, 0u);
}

TEST(SoundThread, EffectsPlayFromTheirSlots) {
    SoundThreadRig rig;
    const auto ramp = StereoRamp(kSecond / 2);
    rig.AddFile("se\\hit.wav", Wav16(2, 44100, ramp));
    rig.AddFile("se\\hum.ogg", testsupport::EncodeOggVorbis(
                                   testsupport::Tone(4410, 1, 44100, 300, 500), 1, 44100));
    rig.SendName(SM_LOAD_SE_CHANNEL, "hit", 2);
    EXPECT_TRUE(rig.answers.se_loaded->IsSet());
    SoundEffectSlot& two = rig.thread->Slot(2);
    EXPECT_TRUE(two.IsFixed());
    EXPECT_EQ(two.Id(), 2);
    rig.Send(SM_PLAY_SE, 0, 2);
    auto heard = rig.Render(kSecond);
    EXPECT_EQ(Slice(heard, 0, kSecond / 2), ramp);
    EXPECT_EQ(Slice(heard, kSecond / 2, kSecond / 2), Level(kSecond / 2, 2, 0));
    rig.Tick();
    EXPECT_FALSE(two.IsPlaying());
    EXPECT_NE(two.Buffer(), nullptr) << "an ended effect stays loaded";

    // Dynamic ids take the first slot that is neither fixed nor playing.
    rig.SendName(SM_LOAD_SE, "hum", 9);
    EXPECT_EQ(rig.thread->Slot(0).Id(), 9);
    rig.Send(SM_PLAY_SE, 1, 9);  // looping
    rig.SendName(SM_LOAD_SE, "hit", 10);
    EXPECT_EQ(rig.thread->Slot(1).Id(), 10);
    rig.Send(SM_PLAY_SE, 0, 10);
    // Fading out with -2 leaves the looping effect alone.
    rig.Send(SM_FADE_OUT_SE, 300, -2);
    rig.Run(400);
    EXPECT_TRUE(rig.thread->Slot(0).IsPlaying());
    EXPECT_FALSE(rig.thread->Slot(1).IsPlaying());
    // Stopping with no fade unloads.
    rig.Send(SM_STOP_SE, 0, 9);
    EXPECT_EQ(rig.thread->Slot(0).Buffer(), nullptr);
    EXPECT_EQ(rig.thread->Slot(0).Id(), 9);
    // Requests naming no slot do nothing.
    rig.Send(SM_PLAY_SE, 0, -1);
    rig.Send(SM_SET_SE_PAN, 100, -3);
    rig.Send(SM_PLAY_SE, 0, 4711);
    rig.SendName(SM_LOAD_SE_CHANNEL, "hit", 9);
    rig.SendName(SM_LOAD_SE, "none", 11);  // missing: the slot stays empty and keeps its id
    EXPECT_EQ(rig.thread->Slot(0).Id(), 9);
    EXPECT_EQ(rig.thread->Slot(0).Buffer(), nullptr);
}

TEST(SoundThread, ALoadWithEverySlotBusyTakesTheLastSlot) {
    SoundThreadRig rig;
    rig.AddFile("se\\hit.wav", Wav16(2, 44100, StereoRamp(kSecond)));
    for (int ch = 0; ch < 5; ++ch) rig.SendName(SM_LOAD_SE_CHANNEL, "hit", ch);
    for (int id = 20; id < 24; ++id) {
        rig.SendName(SM_LOAD_SE, "hit", id);
        rig.Send(SM_PLAY_SE, 1, id);
    }
    rig.SendName(SM_LOAD_SE_CHANNEL, "hit", 8);
    ASSERT_TRUE(rig.thread->Slot(8).IsFixed());
    rig.SendName(SM_LOAD_SE, "hit", 30);
    EXPECT_EQ(rig.thread->Slot(8).Id(), 30);
    EXPECT_FALSE(rig.thread->Slot(8).IsFixed());
}

TEST(SoundThread, PauseAllHoldsEverySoundWhereItIsAndResumesIt) {
    SoundThreadRig rig;
    const auto ramp = StereoRamp(4 * kSecond);
    rig.AddFile("bgm\\r.wav", Wav16(2, 44100, ramp));
    rig.SendName(SM_LOAD_BGM, "r", 1);
    rig.Send(SM_START_BGM);
    auto heard = rig.Render(kSecond);
    rig.Send(SM_PAUSE_ALL, 0, 1);
    rig.Send(SM_PAUSE_ALL, 0, 1);
    EXPECT_TRUE(rig.thread->AllPaused());
    EXPECT_EQ(rig.Render(kSecond), Level(kSecond, 2, 0));
    rig.Send(SM_PAUSE_ALL, 0, 0);  // once is enough
    const auto resumed = rig.Render(kSecond);
    heard.insert(heard.end(), resumed.begin(), resumed.end());
    EXPECT_EQ(heard, Slice(ramp, 0, 2 * kSecond));

    // An effect started while everything is paused plays.
    rig.AddFile("se\\s.wav", Wav16(2, 44100, Level(kSecond, 2, 700)));
    rig.Send(SM_PAUSE_ALL, 0, 1);
    rig.SendName(SM_LOAD_SE, "s", 9);
    rig.Send(SM_PLAY_SE, 0, 9);
    EXPECT_EQ(rig.Render(10), Level(10, 2, 700));
}

TEST(SoundThread, MuteAllSilencesEverythingUntilUnmuted) {
    SoundThreadRig rig;
    rig.AddFile("bgm\\m.wav", Wav16(2, 44100, Level(kSecond, 2, 3000)));
    rig.AddFile("se\\s.wav", Wav16(2, 44100, Level(kSecond, 2, 700)));
    rig.AddFile("voice\\v.wav", Wav16(2, 44100, Level(kSecond, 2, 20)));
    rig.SendName(SM_LOAD_BGM, "m", 1);
    rig.Send(SM_START_BGM);
    rig.Send(SM_MUTE_ALL, 0, 1);
    rig.Send(SM_MUTE_ALL, 0, 1);
    // Effects and voices loaded while everything is muted are muted too.
    rig.SendName(SM_LOAD_SE, "s", 9);
    rig.Send(SM_PLAY_SE, 1, 9);
    LVRequest r;
    r.name = "v";
    rig.Send(SM_PLAY_LV, reinterpret_cast<uintptr_t>(&r));
    EXPECT_EQ(rig.Run(500), Level(500 * kSecond / 1000, 2, 0));
    rig.Send(SM_MUTE_ALL, 0, 0);
    EXPECT_EQ(rig.Render(10), Level(10, 2, 3720));
}

TEST(SoundThread, MusicAlternatesBetweenItsTwoStreams) {
    SoundThreadRig rig;
    rig.AddFile("bgm\\a.wav", Wav16(2, 44100, Level(kSecond, 2, 100)));
    rig.AddFile("bgm\\b.wav", Wav16(2, 44100, Level(kSecond, 2, 200)));
    const struct {
        uint32_t message;
        const char* name;
        int32_t playing, loaded, heard;
    } steps[] = {
        {SM_LOAD_BGM, "a", 0, 1, 0},
        {SM_LOAD_BGM, "b", 0, 1, 0},  // two loads without a start: one stream, the last wins
        {SM_START_BGM, nullptr, 1, 1, 200},
        {SM_LOAD_BGM, "a", 1, 2, 200},
        {SM_CROSSFADE_BGM, nullptr, 2, 2, 100},
        {SM_STOP_BGM, nullptr, 2, 2, 0},
        {SM_LOAD_BGM, "b", 2, 1, 0},
        {SM_START_BGM, nullptr, 1, 1, 200},
        {SM_LOAD_BGM, "none", 1, 2, 200},
        {SM_CROSSFADE_BGM, nullptr, 1, 2, 200},  // a failed load leaves the music playing
        {SM_START_BGM, nullptr, 1, 2, 0},        // and a start after it silences it
    };
    int row = 0;
    for (const auto& s : steps) {
        if (s.name != nullptr) {
            rig.SendName(s.message, s.name, 1);
        } else {
            rig.Send(s.message);
        }
        EXPECT_EQ(rig.thread->PlayingBgm(), s.playing) << "row " << row;
        EXPECT_EQ(rig.thread->LoadedBgm(), s.loaded) << "row " << row;
        EXPECT_EQ(rig.Render(4)[0], s.heard) << "row " << row;
        ++row;
    }
}

TEST(SoundThread, IgnoresUnknownMessagesAndEndsOnQuit) {
    SoundThreadRig rig;
    for (uint32_t m : {0x50Cu, 0x50Du, 0x50Fu, 0x51Eu, 0x600u}) {
        EXPECT_TRUE(rig.thread->HandleMessage({m, 0, 0}));
    }
    EXPECT_FALSE(rig.thread->HandleMessage({SM_QUIT, 0, 0}));
}

}  // namespace
}  // namespace engine
