#include "support/sample_game_sound.h"

#include <cstdint>
#include <string>
#include <vector>

#include "support/gamefiles_archive_writer.h"
#include "support/gamefiles_text_writers.h"
#include "support/ogg_writer.h"
#include "support/sample_game_scenario.h"
#include "support/wav_writer.h"

namespace testsupport {
namespace {

using Bytes = std::vector<uint8_t>;

// A triangle wave made with integers only, so that its bytes are the same on every machine.
std::vector<int16_t> Triangle(int frames, int channels, int rate, int hz, int amplitude) {
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    const int64_t step = int64_t{hz} * 65536 / rate;
    int64_t phase = 0;
    for (int i = 0; i < frames; ++i) {
        const int64_t p = phase & 0xFFFF;  // 0..65535 over one period
        const int64_t tri = p < 32768 ? p * 2 - 32768 : (65535 - p) * 2 - 32767;
        const auto v = static_cast<int16_t>(tri * amplitude / 32768);
        for (int c = 0; c < channels; ++c) out.push_back(v);
        phase += step;
    }
    return out;
}

// Ogg data padded with zeros to a whole number of 64 KiB: the start-up check digests the first
// 8192 bytes of BGM.dat, whose directory holds the members' sizes, and an encoder's output may
// differ by a few bytes from one machine to another. The decoder skips the padding.
Bytes PaddedOgg(const std::vector<int16_t>& samples, int channels, int rate) {
    Bytes ogg = EncodeOggVorbis(samples, channels, rate);
    ogg.resize((ogg.size() + 0xFFFF) & ~size_t{0xFFFF}, 0);
    return ogg;
}

int Frames(int ms, int rate) {
    return ms * rate / 1000;
}

constexpr uint32_t kSetDucking = 0x00100B02;
constexpr uint32_t kSetDuckRatio = 0x05000302;
constexpr uint32_t kPlayMusic = 0x05000003;
constexpr uint32_t kPlayEffect = 0x05010004;
constexpr uint32_t kPlayVoice = 0x05020003;
constexpr uint32_t kHandlerMiddleClick = 2;
constexpr int32_t kDuckingByScriptRatio = 2;  // the settings command's number for it
constexpr int32_t kPanCentre = 3;

}  // namespace

void AppendSoundSection(SampleScenario& s) {
    const auto music = static_cast<int32_t>(s.files.Add(kSampleMusicName));
    const auto effect = static_cast<int32_t>(s.files.Add(kSampleEffectName));
    const auto voice = static_cast<int32_t>(s.files.Add(kSampleVoiceName));
    s.code.Emit(kSetDucking, {Imm(kDuckingByScriptRatio)})
        .Emit(kSetDuckRatio, {Imm(kSampleDuckRatio)})
        .Emit(kPlayMusic, {Imm(music), Imm(1)})
        .SetInputHandler(kHandlerMiddleClick, "sound_middle_click");
    s.routines.Label("sound_middle_click")
        .Emit(kPlayEffect, {Imm(effect), Imm(0), Imm(kPanCentre)})
        .Emit(kPlayVoice, {Imm(voice), Imm(kPanCentre)})
        .Return();
}

void WriteSampleGameSounds(const std::filesystem::path& program_folder) {
    BgmIniEntry theme;
    theme.name = kSampleMusicName;
    theme.is_ogg = true;
    theme.ogg_intro_src = "theme_intro.ogg";
    theme.ogg_loop_src = "theme_loop.ogg";
    BgmIniEntry calm;
    calm.name = "calm";
    calm.src = "calm";
    const std::string ini = BgmIniText({theme, calm});
    WriteBytes(program_folder / "BGM.ini", ini);

    // The WAV piece comes first: the digested start of BGM.dat holds no encoder output.
    const int music_rate = 44100;
    const Bytes calm_wav =
        PcmWav(2, music_rate, 16, SampleBytes(Triangle(music_rate, 2, music_rate, 330, 6000)));
    const Bytes intro = PaddedOgg(Tone(Frames(kSampleMusicIntroMs, music_rate), 2, music_rate,
                                       kSampleMusicHz, kSampleMusicAmplitude),
                                  2, music_rate);
    const Bytes loop = PaddedOgg(Tone(Frames(kSampleMusicLoopMs, music_rate), 2, music_rate,
                                      kSampleMusicHz, kSampleMusicAmplitude),
                                 2, music_rate);
    WriteBytes(program_folder / "BGM.dat",
               BuildArchive(
                   {{"calm.wav", calm_wav}, {"theme_intro.ogg", intro}, {"theme_loop.ogg", loop}}));

    const int effect_rate = 22050;
    WriteBytes(
        program_folder / "SE.dat",
        BuildArchive({{std::string(kSampleEffectName) + ".wav",
                       PcmWav(1, effect_rate, 16,
                              SampleBytes(Triangle(Frames(300, effect_rate), 1, effect_rate,
                                                   static_cast<int>(kSampleEffectHz), 9000)))}}));

    const int voice_rate = 22050;
    WriteBytes(program_folder / "voice.dat",
               BuildArchive({{std::string(kSampleVoiceName) + ".ogg",
                              EncodeOggVorbis(Tone(Frames(kSampleVoiceMs, voice_rate), 1,
                                                   voice_rate, kSampleVoiceHz, 8000),
                                              1, voice_rate)}}));
}

}  // namespace testsupport
