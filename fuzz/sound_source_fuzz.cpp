// A sound file as the sound thread reads it: as a voice stream source (under an Ogg name, so
// that a file that is not Ogg Vorbis is read as WAV) filled into exactly one segment at a time,
// and as a sound effect decoded whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamefiles/program_folder.h"
#include "sound/sound_effect_slot.h"
#include "sound/stream_source.h"
#include "support/sound_memory_files.h"

namespace {
constexpr int kSegments = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = engine::g_szProgramFolder;
    const std::vector<uint8_t> file(data, data + size);
    testsupport::SoundMemoryFiles files;
    files.Add(folder + "voice\\v.ogg", file);
    files.Add(folder + "se\\e.wav", file);

    std::vector<uint8_t> staging(engine::STREAM_SEGMENT_BYTES);
    for (const bool loop : {false, true}) {
        engine::StreamSource source;
        if (engine::OpenStreamSource(source, "v", false, loop) == 0) continue;
        for (int i = 0; i < kSegments; ++i) engine::FillStreamSegment(source, staging.data());
        engine::RewindStreamSource(source);
        engine::FillStreamSegment(source, staging.data());
    }
    engine::SoundEffectData effect;
    engine::LoadSoundEffectData(folder + "se\\e", &effect);
    engine::FreeSoundEffectData(&effect);
    return 0;
}
