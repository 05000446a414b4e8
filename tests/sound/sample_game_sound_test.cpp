// The sample game's sounds as the engine finds them: BGM.ini, the music parts in BGM.dat (padded
// behind their Ogg data), the effect in SE.dat and the voice in voice.dat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gamefiles/game_file.h"
#include "sound/sound_effect_slot.h"
#include "sound/stream_source.h"
#include "support/gamefiles_program_folder.h"
#include "support/sample_game_sound.h"

namespace engine {
namespace {

TEST(SampleGameSound, TheEngineFindsAndPlaysEverySound) {
    testsupport::GameFolder folder;
    testsupport::WriteSampleGameSounds(folder.ProgramFolder());
    InitGameFileIndexes();
    SetBgmIniText(LoadBgmIniText());
    ASSERT_NE(GetBgmIniText(), nullptr);

    StreamSource music;
    ASSERT_NE(OpenStreamSource(music, testsupport::kSampleMusicName, true, true), 0u);
    EXPECT_EQ(music.kind, kSourceOgg);
    EXPECT_EQ(music.length,
              uint32_t(testsupport::kSampleMusicIntroMs + testsupport::kSampleMusicLoopMs));
    // Intro and loop are heard without a silent stretch: every 10 ms of 4 segments is loud.
    std::vector<uint8_t> staging(STREAM_STAGING_BYTES);
    for (int segment = 0; segment < 4; ++segment) {
        FillStreamSegment(music, staging.data());
        std::vector<int16_t> samples(STREAM_SEGMENT_BYTES / 2);
        std::memcpy(samples.data(), staging.data(), STREAM_SEGMENT_BYTES);
        for (size_t at = 0; at + 882 <= samples.size(); at += 882) {
            const auto peak = std::max_element(samples.begin() + at, samples.begin() + at + 882);
            ASSERT_GT(*peak, 8000) << "segment " << segment << " sample " << at;
        }
    }
    StreamSource calm;
    EXPECT_EQ(OpenStreamSource(calm, "calm", true, false), 1000u);

    StreamSource voice;
    EXPECT_NE(OpenStreamSource(voice, testsupport::kSampleVoiceName, false, false), 0u);
    EXPECT_EQ(voice.length, uint32_t(testsupport::kSampleVoiceMs));

    SoundEffectData effect;
    ASSERT_TRUE(LoadSoundEffectData(
        testsupport::GamePath(std::string("se\\") + testsupport::kSampleEffectName), &effect));
    EXPECT_EQ(effect.length, 300u);
    EXPECT_EQ(effect.format.samples_per_sec, 22050u);
    SetBgmIniText(nullptr);
    DestroyGameFileIndexes();
}

}  // namespace
}  // namespace engine
