// BGM.ini as the sound thread uses it: read by the loader, then every music name it defines
// (the first eight, and one it does not) opened as a stream source and one segment filled from
// it; a WAV source is then put back to its start and filled once more, and opened again with
// looping, since its entry's start, loop and end points decide where those reads go. An Ogg
// source is not opened looping: its parts open as they do without (each open reads the files'
// headers twice, which is most of the cost), the fill would decode three seconds of its loop
// part whatever the entry says, and the endless reading is the Ogg target's. The entries can
// name the small Ogg and WAV files of the bgm folder, which are there from the start.
#include <cstddef>
#include <cstdint>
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

// The bgm folder every input sees; BGM.ini is replaced by each input.
struct MusicFolder {
    MusicFolder() {
        const std::string bgm = std::string(engine::g_szProgramFolder) + "bgm\\";
        files.Add(bgm + "a.ogg", testsupport::EncodeOggVorbis(
                                     testsupport::Tone(3000, 2, 44100, 440, 8000), 2, 44100));
        files.Add(bgm + "b.ogg", testsupport::EncodeOggVorbis(
                                     testsupport::Tone(2000, 1, 22050, 300, 8000), 1, 22050));
        files.Add(bgm + "w.wav", testsupport::PcmWav(2, 44100, 16, std::vector<uint8_t>(4000, 3)));
        // 8-bit mu-law at half rate: the entry's points are bytes of codes, not of samples.
        files.Add(bgm + "u.wav",
                  testsupport::BuildRiff(
                      "WAVE", {{"fmt ", testsupport::WaveFormatRecord(7, 1, 22050, 22050, 1, 8)},
                               {"data", std::vector<uint8_t>(3000, 0x35)}}));
    }
    void SetBgmIni(const uint8_t* data, size_t size) {
        files.Add(std::string(engine::g_szProgramFolder) + "BGM.ini",
                  std::vector<uint8_t>(data, data + size));
    }
    testsupport::SoundMemoryFiles files;
};

// Opens a music name and fills a segment from it; true when it opened as WAV.
bool OpenAndFill(const char* name, bool loop, SegmentWithGuard& segment) {
    engine::StreamSource source;
    if (engine::OpenStreamSource(source, name, true, loop) == 0) return false;
    engine::FillStreamSegment(source, segment.data());
    segment.CheckGuard();
    engine::RewindStreamSource(source);  // a WAV source only: the Ogg readers are not rewound
    if (source.kind != engine::kSourceWav) return false;
    engine::FillStreamSegment(source, segment.data());
    segment.CheckGuard();
    return true;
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
            if (OpenAndFill(name, false, segment)) OpenAndFill(name, true, segment);
        }
    }
    OpenAndFill("a", false, segment);
    engine::SetBgmIniText(nullptr);
    return 0;
}
