// The game thread's sound calls against the real sound thread on the silent output: ids,
// answers, time-outs, and a thread that is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "gamefiles/program_folder.h"
#include "platform/audio/audio_output.h"
#include "platform/os/clock.h"
#include "platform/os/thread.h"
#include "sound/sound_calls.h"
#include "sound/sound_file.h"
#include "sound/sound_thread.h"
#include "support/ogg_writer.h"
#include "support/sound_thread_rig.h"

namespace engine {
namespace {

using testsupport::Level;
using testsupport::Wav16;

// Files in memory, some of which take their time to open.
class SlowFiles {
public:
    SlowFiles() {
        SetSoundFileOpener([state = state_](const std::string& name, const std::string&) {
            std::shared_ptr<const std::vector<uint8_t>> bytes;
            uint32_t delay = 0;
            {
                std::lock_guard lock(state->mutex);
                auto it = state->files.find(name);
                if (it == state->files.end()) return std::unique_ptr<SoundFile>();
                bytes = it->second;
                delay = state->delays[name];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            return MakeMemorySoundFile(bytes);
        });
        platform::SetAudioOutputFactoryForTesting([] { return platform::MakeSilentAudioOutput(); });
    }
    ~SlowFiles() {
        TermSound();
        SetSoundFileOpener(nullptr);
        platform::SetAudioOutputFactoryForTesting(nullptr);
        SetSoundDeviceFactoryForTesting(nullptr);
        SetSoundAnswerTimeoutForTesting(3000);
    }
    void Add(const std::string& relative, std::vector<uint8_t> bytes, uint32_t delay_ms = 0) {
        const std::string name = std::string(g_szProgramFolder) + relative;
        std::lock_guard lock(state_->mutex);
        state_->files[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        state_->delays[name] = delay_ms;
    }

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files;
        std::map<std::string, uint32_t> delays;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

uint32_t ElapsedSince(uint32_t start) {
    return platform::RealTimeMs() - start;
}

TEST(SoundCalls, DoNothingWhileTheSoundThreadIsNotRunning) {
    ASSERT_FALSE(IsSoundRunning());
    EXPECT_EQ(LoadSE("x", -1, 3), -1);
    EXPECT_EQ(PlayLV("x", 3, 1, 10000), 0u);
    LVNameList list{1, {"x"}};
    EXPECT_EQ(PlayLVList(&list, 3, 1, 10000), 0u);
    // No sound thread, so no voice plays.
    EXPECT_EQ(IsLVPlaying(), 0);
    EXPECT_FALSE(PlaySE(9, false));
    const uint32_t start = platform::RealTimeMs();
    LoadBGM("x", true);
    StartBGM();
    StopLV(0, -1);
    SetBGMVolume(100);
    EXPECT_LT(ElapsedSince(start), 100u);
}

TEST(SoundCalls, LoadSEHandsOutIdsFromNineUpAndUsesChannelsAsGiven) {
    SlowFiles files;
    files.Add("se\\hit.wav", Wav16(2, 44100, Level(4410, 2, 100)));
    ASSERT_EQ(InitSound(), 1u);
    EXPECT_EQ(LoadSE("hit", -1, 3), 9);
    EXPECT_EQ(LoadSE("hit", -1, -1), 10);
    EXPECT_EQ(LoadSE("hit", 4, 0), 4);
    EXPECT_EQ(LoadSE("hit", 9, 6), 9);  // 9 is an id, not a channel
    // A file that does not load still gives its id: the slot stays empty.
    EXPECT_EQ(LoadSE("none", -1, 3), 11);
    EXPECT_TRUE(PlaySE(9, false));
    TermSound();
    EXPECT_FALSE(IsSoundRunning());
    EXPECT_EQ(LoadSE("hit", -1, 3), -1);
    // A new start counts from 9 again.
    ASSERT_EQ(InitSound(), 1u);
    EXPECT_EQ(LoadSE("hit", -1, 3), 9);
}

TEST(SoundCalls, VoicesAnswerWithTheirLengthAndAreReportedWhilePlaying) {
    SlowFiles files;
    files.Add("voice\\a.ogg",
              testsupport::EncodeOggVorbis(testsupport::Tone(22050, 1, 22050, 300, 800), 1, 22050));
    files.Add("voice\\long.wav", Wav16(1, 22050, Level(22050 * 20, 1, 0)));
    ASSERT_EQ(InitSound(), 1u);
    EXPECT_EQ(PlayLV("a", 3, -1, 10000), 1000u);
    EXPECT_EQ(PlayLV("none", 3, -1, 10000), 0u);
    LVNameList list{2, {"a", "a"}};
    EXPECT_EQ(PlayLVList(&list, -1, 5, 8000), 2000u);
    EXPECT_EQ(PlayLV("long", 2, 7, 10000), 20000u);
    EXPECT_EQ(IsLVPlaying(), 1);
    StopAllLV();
    EXPECT_EQ(IsLVPlaying(), 0);
}

TEST(SoundCalls, ALateAnswerDoesNotHoldTheGameThreadAndLaterRequestsFollowIt) {
    SlowFiles files;
    files.Add("bgm\\slow.wav", Wav16(2, 44100, Level(44100, 2, 100)), 600);
    files.Add("voice\\a.ogg",
              testsupport::EncodeOggVorbis(testsupport::Tone(22050, 1, 22050, 300, 800), 1, 22050));
    SetSoundAnswerTimeoutForTesting(100);
    ASSERT_EQ(InitSound(), 1u);
    uint32_t start = platform::RealTimeMs();
    LoadBGM("slow", true);
    EXPECT_LT(ElapsedSince(start), 500u) << "the load answer is waited for a while only";
    StartBGM();
    // The voice request is taken after the load and answered.
    EXPECT_EQ(PlayLV("a", 3, -1, 10000), 1000u);
    EXPECT_GE(ElapsedSince(start), 500u);

    // A thread that does not end in time is left behind.
    files.Add("bgm\\stuck.wav", Wav16(2, 44100, Level(44100, 2, 100)), 1500);
    LoadBGM("stuck", true);
    const platform::ThreadId id = SoundThreadIdForTesting();
    start = platform::RealTimeMs();
    TermSound();
    EXPECT_LT(ElapsedSince(start), 1000u);
    EXPECT_FALSE(IsSoundRunning());
    // It ends by itself once the file has opened.
    while (platform::PostThreadMessage(id, 0x50C, 0, 0)) platform::SleepMs(20);
}

// A query answered too late neither writes into the caller that gave up nor answers the next
// query; a name the caller frees after a late load is never read.
TEST(SoundCalls, LateAnswersDoNotReachTheNextRequest) {
    SlowFiles files;
    // A name longer than a string keeps in itself, so that it lives on the heap.
    files.Add("bgm\\slow_music_to_open.wav", Wav16(2, 44100, Level(44100, 2, 100)), 600);
    files.Add("voice\\long.wav", Wav16(1, 22050, Level(22050 * 20, 1, 0)));
    ASSERT_EQ(InitSound(), 1u);
    ASSERT_EQ(PlayLV("long", 3, 1, 10000), 20000u);
    SetSoundAnswerTimeoutForTesting(100);
    {
        std::string name = "slow_music_to_open";
        LoadBGM(name.c_str(), true);
        name.assign(40, 'x');
    }
    EXPECT_EQ(IsLVPlaying(), 0) << "no answer in time";
    platform::SleepMs(800);  // the late answers have come by now
    StopAllLV();
    EXPECT_EQ(IsLVPlaying(), 0);
}

TEST(SoundCalls, AVoiceRequestTheThreadNeverTakesReturnsNothing) {
    SlowFiles files;
    files.Add("voice\\a.ogg",
              testsupport::EncodeOggVorbis(testsupport::Tone(22050, 1, 22050, 300, 800), 1, 22050));
    ASSERT_EQ(InitSound(), 1u);
    // The thread is told to end behind the game's back; the voice request may still be queued
    // behind the quit, and is then never answered.
    platform::PostThreadMessage(SoundThreadIdForTesting(), SM_QUIT, 0, 0);
    EXPECT_EQ(PlayLV("a", 3, -1, 10000), 0u);
}

TEST(SoundCalls, WithoutASoundDeviceEveryCallReturns) {
    SlowFiles files;
    platform::ScopedFakeClock clock(1000);  // the retries' sleeps pass at once
    SetSoundDeviceFactoryForTesting(
        [](std::unique_ptr<platform::SoundDevice>*) { return platform::kSoundNoDriver; });
    ASSERT_EQ(InitSound(), 1u);
    const platform::ThreadId id = SoundThreadIdForTesting();
    while (platform::PostThreadMessage(id, 0x50C, 0, 0)) std::this_thread::yield();
    EXPECT_EQ(LoadSE("hit", -1, 3), -1);
    EXPECT_EQ(PlayLV("a", 3, -1, 10000), 0u);
    EXPECT_EQ(IsLVPlaying(), 0);
    LoadBGM("a", false);
    StartBGM();
    StopAllLV();
    EXPECT_FALSE(PlaySE(9, true));
}

TEST(SoundCalls, TheDuckRatioFollowsTheDuckingMode) {
    const struct {
        uint32_t mode, ratio, default_ratio, sent;
    } cases[] = {{0, 3, 4, 0}, {1, 3, 4, 3}, {1, 0, 4, 0},
                 {2, 3, 4, 3}, {2, 0, 4, 4}, {3, 3, 4, 0}};
    for (const auto& c : cases) {
        g_dwDuckRatio = c.ratio;
        g_dwDuckRatioDefault = c.default_ratio;
        g_dwSystemFlags.store(0xF00000u | c.mode << 18);
        EXPECT_EQ(DuckRatioFromSettings(), c.sent) << c.mode;
    }
}

}  // namespace
}  // namespace engine
