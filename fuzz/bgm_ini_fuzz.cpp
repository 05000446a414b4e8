// BGM.ini as the sound thread uses it: read by the loader, then every music name it defines
// (the first eight) opened as a stream source, without and with looping, and one it need not
// define, and read: a WAV source fills one segment (and without looping is put back to its start
// and fills another), so that the entry's start, loop and end points decide where the reads go; an
// Ogg source is read through its reader for a few of its entry's passes (the fill's conversion of
// Ogg sound is the sound target's). A section that does not parse leaves its name a plain file. The
// entries can name the files of the bgm folder that every input sees: two silent Ogg files of the
// smallest setup (opening an encoded file costs more than everything else an input does) and a
// small WAV file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamefiles/def_parser.h"
#include "gamefiles/program_folder.h"
#include "segment_guard.h"
#include "sound/stream_source.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"
#include "support/wav_writer.h"

namespace {

constexpr int kMaxNames = 8;
// An Ogg source is read for this much rather than filled: a segment is three seconds, which
// a looping piece or one of many passes decodes in full whatever its entry says. This holds
// an intro and several passes of the folder's short parts.
constexpr uint32_t kOggReadBytes = 16 * 1024;

// The bgm folder: a.ogg (stereo, 44,100 Hz) and b.ogg (mono, 22,050 Hz) of 1,000 frames each,
// and w.wav (16-bit stereo, 44,100 Hz) of 8,000 frames. BGM.ini is replaced by each input.
struct MusicFolder {
    MusicFolder() {
        const std::string bgm = std::string(engine::g_szProgramFolder) + "bgm\\";
        files.Add(bgm + "a.ogg", testsupport::SilentOggVorbis(1000, 2, 44100));
        files.Add(bgm + "b.ogg", testsupport::SilentOggVorbis(1000, 1, 22050));
        files.Add(bgm + "w.wav", testsupport::PcmWav(2, 44100, 16, std::vector<uint8_t>(32000, 3)));
        // The Ogg entries reach nothing when their files do not open.
        for (const char* name : {"a.ogg", "b.ogg"}) {
            engine::StreamSource source;
            if (engine::OpenStreamSource(source, name, true, false) == 0) {
                std::fprintf(stderr, "the bgm folder's %s does not open\n", name);
                std::abort();
            }
        }
    }
    void SetBgmIni(const uint8_t* data, size_t size) {
        files.Add(std::string(engine::g_szProgramFolder) + "BGM.ini",
                  std::vector<uint8_t>(data, data + size));
    }
    testsupport::SoundMemoryFiles files;
};

void OpenAndRead(const char* name, bool loop, SegmentWithGuard& segment) {
    engine::StreamSource source;
    if (engine::OpenStreamSource(source, name, true, loop) == 0) return;
    if (source.kind == engine::kSourceOgg) {
        source.ogg_reader->Read(segment.data(), kOggReadBytes);
        engine::RewindStreamSource(source);  // only a WAV source goes back to its start
        return;
    }
    engine::FillStreamSegment(source, segment.data());
    segment.CheckGuard();
    // Looping, the first segment has already wrapped at the loop points.
    if (loop) return;
    engine::RewindStreamSource(source);
    engine::FillStreamSegment(source, segment.data());
    segment.CheckGuard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MusicFolder folder;
    static SegmentWithGuard segment;
    folder.SetBgmIni(data, size);

    const std::shared_ptr<const std::string> text = engine::LoadBgmIniText();
    engine::SetBgmIniText(text);
    if (text) {
        char name[engine::kSectionNameSize];
        char body[engine::kSectionBodySize];
        const char* pos = text->c_str();
        for (int i = 0; i < kMaxNames && (pos = engine::NextSection(pos, name, body)); ++i) {
            for (const bool loop : {false, true}) OpenAndRead(name, loop, segment);
        }
    }
    // And a name the input need not define: a plain file of the folder (looping or not, it
    // opens alike).
    OpenAndRead("a", false, segment);
    engine::SetBgmIniText(nullptr);
    return 0;
}
