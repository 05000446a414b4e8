// Which form of an effect is decoded: its Ogg form when that opens, else its WAV form, whether
// the Ogg form is missing or does not open as Ogg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_effect_slot.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"
#include "support/sound_thread_rig.h"
#include "support/wav_writer.h"

namespace engine {
namespace {

// Each form carries its own sample rate (Ogg 22050, WAV 44100), so the decoded rate shows which
// form was used.
TEST(SoundEffectData, TheOggFormComesFirstAndTheWavFormStandsInForAMissingOrBrokenOne) {
    const std::vector<uint8_t> ogg =
        testsupport::EncodeOggVorbis(testsupport::Tone(2205, 1, 22050, 300, 800), 1, 22050);
    const std::vector<uint8_t> wav = testsupport::Wav16(2, 44100, testsupport::Level(4410, 2, 100));
    // 200 bytes that do not open as Ogg, for the case where the Ogg form exists but is broken.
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
        // A fresh set of files for each case, so no case sees another's Ogg form.
        testsupport::SoundMemoryFiles files;
        if (c.ogg_form != nullptr) files.Add("fx\\a.ogg", *c.ogg_form);
        files.Add("fx\\a.wav", wav);
        SoundEffectData data;
        ASSERT_TRUE(LoadSoundEffectData("fx\\a", &data)) << c.what;
        EXPECT_EQ(data.format.samples_per_sec, c.rate) << c.what;
        // The file count OpenNow reports must be back at zero once the load has returned.
        EXPECT_EQ(files.OpenNow(), 0) << c.what;
        FreeSoundEffectData(&data);
    }
    // With only a broken Ogg form and no WAV to fall back on, the load fails.
    testsupport::SoundMemoryFiles files;
    files.Add("fx\\a.ogg", broken);
    SoundEffectData data;
    EXPECT_FALSE(LoadSoundEffectData("fx\\a", &data));
}

// A WAV effect's header is outside input: no field, nor a product or quotient of fields, may
// wrap or divide by zero. Formats that work keep the bits the byte rate gives.
TEST(SoundEffectData, EveryWavHeaderFieldIsCheckedBeforeItIsUsed) {
    // 400 bytes of sample data, so each case's length in ms follows from its byte rate.
    const std::vector<uint8_t> data(400, 0x80);
    struct Case {
        const char* what;
        uint16_t tag, channels;
        uint32_t rate, avg_bytes;
        uint16_t align, bits;
        bool loads;
        // For example, 8-bit mono at 8000 bytes per second gives 400 / 8000 s = 50 ms, and 16-bit
        // stereo at 88200 gives about 4.5 ms, which is expected as 5.
        uint16_t bits_after;
        uint32_t length_after;
    } cases[] = {
        {"8-bit mono", 1, 1, 8000, 8000, 1, 8, true, 8, 50},
        {"16-bit stereo", 1, 2, 22050, 88200, 4, 16, true, 16, 5},
        {"channels x rate wraps to 0", 1, 2, 0x80000000u, 176400, 4, 16, false, 0, 0},
        {"channels x rate wraps to 0 (256 channels)", 1, 256, 0x01000000u, 176400, 4, 16, false, 0,
         0},
        {"no byte rate", 1, 2, 44100, 0, 4, 16, false, 0, 0},
        {"byte rate past any sample size", 1, 1, 1, 0xFFFFFFFFu, 1, 8, false, 0, 0},
        {"no channels", 1, 0, 44100, 88200, 2, 16, false, 0, 0},
        {"no rate", 1, 2, 0, 88200, 4, 16, false, 0, 0},
        {"compressed at a rate that wraps", 7, 2, 0x80000000u, 0x80000000u, 2, 8, false, 0, 0},
    };
    // Wrapping cases multiply 32-bit fields: 2 x 0x80000000 and 256 x 0x01000000 are both 2^32,
    // which wraps to 0.
    for (const Case& c : cases) {
        testsupport::SoundMemoryFiles files;
        files.Add(
            "fx\\a.wav",
            testsupport::BuildRiff(
                "WAVE", {{"fmt ", testsupport::WaveFormatRecord(c.tag, c.channels, c.rate,
                                                                c.avg_bytes, c.align, c.bits)},
                         {"data", data}}));
        SoundEffectData effect;
        EXPECT_EQ(LoadSoundEffectData("fx\\a", &effect), c.loads) << c.what;
        // Format and length are checked only for headers that load.
        if (c.loads) {
            EXPECT_EQ(effect.format.bits_per_sample, c.bits_after) << c.what;
            EXPECT_EQ(effect.length, c.length_after) << c.what;
        }
        // Freed whether or not the load succeeded, so a struct left by a failed load must be
        // freeable.
        FreeSoundEffectData(&effect);
    }
}

}  // namespace
}  // namespace engine
