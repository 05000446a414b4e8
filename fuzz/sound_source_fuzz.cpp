// A sound file as the sound thread reads it: as a voice (under an Ogg name, so that a file that
// is not Ogg Vorbis is read as WAV), as a piece of music that loops, and as a sound effect
// decoded whole. Each source fills the segments that reach its reads: the voice its first
// segment and the one after (past the end of a short file: silence), then it is put back to its
// start; the music one segment, through which a short file wraps again and again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamefiles/program_folder.h"
#include "segment_guard.h"
#include "sound/sound_effect_slot.h"
#include "sound/stream_source.h"
#include "support/sound_memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once: a fresh 530 KB block per input costs more than a short file's reads.
    static SegmentWithGuard segment;
    const std::string folder = engine::g_szProgramFolder;
    const std::vector<uint8_t> file(data, data + size);
    testsupport::SoundMemoryFiles files;
    files.Add(folder + "voice\\v.ogg", file);
    files.Add(folder + "bgm\\m.ogg", file);
    files.Add(folder + "se\\e.wav", file);

    engine::StreamSource voice;
    if (engine::OpenStreamSource(voice, "v", false, false) != 0) {
        for (int i = 0; i < 2; ++i) {
            engine::FillStreamSegment(voice, segment.data());
            segment.CheckGuard();
        }
        engine::RewindStreamSource(voice);
    }
    engine::StreamSource music;
    if (engine::OpenStreamSource(music, "m", true, true) != 0) {
        engine::FillStreamSegment(music, segment.data());
        segment.CheckGuard();
    }
    engine::SoundEffectData effect;
    engine::LoadSoundEffectData(folder + "se\\e", &effect);
    engine::FreeSoundEffectData(&effect);
    return 0;
}
