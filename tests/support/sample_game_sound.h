// The sample game's sounds, made by the test writers: BGM.ini and BGM.dat (a piece of music of
// an intro and a loop part, both Ogg Vorbis, and a WAV piece), SE.dat (a WAV effect) and
// voice.dat (an Ogg voice). Each sound is a tone of its own pitch, so that a recording of the
// program's output tells them apart.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testsupport {

// The names the scenario plays them by.
inline constexpr const char* kSampleMusicName = "theme";  // a BGM.ini entry
inline constexpr const char* kSampleEffectName = "se_click";
inline constexpr const char* kSampleVoiceName = "v_hello";

// Pitches in Hz, and how long the parts last.
inline constexpr double kSampleMusicHz = 440.0;
inline constexpr double kSampleEffectHz = 1000.0;
inline constexpr double kSampleVoiceHz = 1500.0;
inline constexpr int kSampleMusicAmplitude = 12000;
inline constexpr int kSampleMusicIntroMs = 2000;
inline constexpr int kSampleMusicLoopMs = 3000;
inline constexpr int kSampleVoiceMs = 2500;

// The music's ducking ratio while the voice speaks: half its level.
inline constexpr int32_t kSampleDuckRatio = 2;

// Writes BGM.ini, BGM.dat, SE.dat and voice.dat into the program folder.
void WriteSampleGameSounds(const std::filesystem::path& program_folder);

// The sound section of the sample game's scenario: the music plays (looped) from the start,
// the music is ducked by the script's ratio while a voice speaks, and a middle click plays the
// effect and the voice.
struct SampleScenario;
void AppendSoundSection(SampleScenario& scenario);

}  // namespace testsupport
