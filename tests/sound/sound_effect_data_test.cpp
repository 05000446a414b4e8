// Which form of an effect is decoded: its Ogg form when that opens, else its WAV form, whether
// the Ogg form is missing or does not open as Ogg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_effect_slot.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"
#include "support/sound_thread_rig.h"

namespace engine {
namespace {

TEST(SoundEffectData, TheOggFormComesFirstAndTheWavFormStandsInForAMissingOrBrokenOne) {
    const std::vector<uint8_t> ogg =
        testsupport::EncodeOggVorbis(testsupport::Tone(2205, 1, 22050, 300, 800), 1, 22050);
    const std::vector<uint8_t> wav = testsupport::Wav16(2, 44100, testsupport::Level(4410, 2, 100));
    const std::vector<uint8_t> broken(200, 0x5A);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* ogg_form;
        uint32_t rate;
    } cases[] = {
        {"Ogg and WAV", &ogg, 22050},
        {"WAV only", nullptr, 44100},
        {"broken Ogg and WAV", &broken, 44100},
    };
    for (const Case& c : cases) {
        testsupport::SoundMemoryFiles files;
        if (c.ogg_form != nullptr) files.Add("fx\\a.ogg", *c.ogg_form);
        files.Add("fx\\a.wav", wav);
        SoundEffectData data;
        ASSERT_TRUE(LoadSoundEffectData("fx\\a", &data)) << c.what;
        EXPECT_EQ(data.format.samples_per_sec, c.rate) << c.what;
        EXPECT_EQ(files.OpenNow(), 0) << c.what;
        FreeSoundEffectData(&data);
    }
    testsupport::SoundMemoryFiles files;
    files.Add("fx\\a.ogg", broken);
    SoundEffectData data;
    EXPECT_FALSE(LoadSoundEffectData("fx\\a", &data));
}

}  // namespace
}  // namespace engine
